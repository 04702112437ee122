#pragma once
// What screen PLA08002 needs from the withdrawal screen whose product line it distributes:
// the connection, the branch and day it shows, the branch's apportionment rule, the line's
// withdrawal type, and the day's apportionment rows a confirmed distribution goes back into.
// The withdrawal screen implements it and hands itself over when it opens PLA08002, so the
// apportionment unit builds and links without the withdrawal unit, and a test may hand a
// small fake instead.
#include <string>

#include "platform/DateTime.h"
#include "platform/FieldValue.h"

namespace rg {

class TDataSet;
class TNetConnection;

class WithdrawalLine {
 public:
  // The connection to the withdrawal module of the application server.
  virtual TNetConnection& WithdrawalServer() = 0;
  // The branch code, the branch name and the day, as the withdrawal screen shows them.
  virtual std::string BranchCode() const = 0;
  virtual std::string BranchName() const = 0;
  virtual TDateTime WithdrawalDay() const = 0;
  // The branch's rule for a distribution: "1" refuses one over the consumed quantity;
  // empty while the planning parameters are not loaded.
  virtual std::string ApportionmentRule() const = 0;
  // The withdrawal type of the line being distributed, as it is now.
  virtual std::string LineWithdrawalType() const = 0;
  // Every apportionment row of the day; a confirmed distribution is written back here.
  virtual TDataSet& ApportionmentRows() = 0;
  // Whether the person confirmed the distribution; without it the line's post is abandoned.
  virtual void SetApportionmentConfirmed(bool confirmed) = 0;

  // The four location fields, store-room to sub-lot.
  static constexpr const char* kLocationFields[] = {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ",
                                                    "NRSUBLOTE"};
  // A location code as the withdrawal screen matches rows on it: without trailing blanks
  // (fixed-length fields come back padded).
  static std::string LocationCode(const std::string& text) {
    return std::string(TrimRightBlanks(text));
  }

 protected:
  ~WithdrawalLine() = default;
};

}  // namespace rg
