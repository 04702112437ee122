#pragma once
// A withdrawal line without the withdrawal screen: fixed branch, day, rule and type, an
// apportionment set of the withdrawal screen's layout, and the confirmation it was told.
#include <optional>
#include <string>

#include "apportionment/WithdrawalLine.h"
#include "host/NetConnection.h"
#include "layouts/Layout.h"
#include "platform/DataSet.h"

namespace rg::testing {

class FakeWithdrawalLine final : public WithdrawalLine {
 public:
  FakeWithdrawalLine() {
    ApplyLayout(rows, *FindLayout("cdsRateioGeral"));
    rows.CreateDataSet();
    server.ServerName = "PLA08000.rdmRetGeral";
  }

  TNetConnection& WithdrawalServer() override { return server; }
  std::string BranchCode() const override { return branchCode; }
  std::string BranchName() const override { return branchName; }
  TDateTime WithdrawalDay() const override { return day; }
  std::string ApportionmentRule() const override { return rule; }
  std::string LineWithdrawalType() const override { return withdrawalType; }
  TDataSet& ApportionmentRows() override { return rows; }
  void SetApportionmentConfirmed(bool value) override { confirmed = value; }

  TNetConnection server{"netRetGeral"};
  std::string branchCode = "0001", branchName = "COZINHA CENTRAL";
  TDateTime day = EncodeDate(2026, 12, 18);
  std::string rule, withdrawalType = "03";
  TClientDataSet rows{"cdsRateioGeral"};
  std::optional<bool> confirmed;
};

}  // namespace rg::testing
