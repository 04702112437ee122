#pragma once
// A record filter parsed once into an expression tree and evaluated against the values
// of a record. Text literals are read as the type of the field they are compared with
// when the filter is parsed, so a refused literal is reported before anything changes.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/Variant.h"

namespace rg {

struct TFilterOptions {
  bool caseInsensitive = false;  // texts compare without regard to ASCII letter case
  // A text literal that ends in '*' is a prefix ("CODE = 'AB*'") unless this is set;
  // then the '*' is a character like any other.
  bool noPartialCompare = false;
};

class FilterExpression {
 public:
  struct FieldRef {
    int index;
    FieldDef def;
  };
  using FieldLookup = std::function<std::optional<FieldRef>(std::string_view name)>;

  // Comparisons (= <> < > <= >=), AND, OR, NOT and parentheses; IS [NOT] NULL, and
  // "= BLANK", "= NULL", "<> BLANK", "<> NULL"; + - * / on numbers and dates (+ joins
  // texts; a null operand or a division by zero gives null, which fails comparisons);
  // Upper() and Lower(). Raises EFilterError with the 1-based column of the fault and
  // the filter text, also for the functions and operators not supported.
  static std::shared_ptr<const FilterExpression> Parse(std::string_view text,
                                                       const FieldLookup& lookup,
                                                       TFilterOptions options = {});

  // `row` holds one value per field index the lookup handed out.
  bool Matches(const Variant* row) const;

  // "FIELD = literal" terms every matching record must satisfy (the top-level AND
  // chain), so an index can supply the candidates.
  struct Equality {
    int field;
    bool fixed;
    Variant value;
  };
  std::vector<Equality> RequiredEqualities() const;

  struct Node;
  ~FilterExpression();
  explicit FilterExpression(std::unique_ptr<Node> root);

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace rg
