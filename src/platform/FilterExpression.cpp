// Evaluation of a parsed record filter against one record's values.
#include "platform/FilterExpression.h"

#include "platform/FieldValue.h"
#include "platform/FilterNode.h"
#include "platform/Text.h"

namespace rg {

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;

// `c` is a comparison result as CompareForMatch gives it: negative, zero or positive. A pair that
// could not be compared must be dealt with before this call.
bool Holds(FilterCompare op, int c) {
  switch (op) {
    case FilterCompare::Eq:
      return c == 0;
    case FilterCompare::Ne:
      return c != 0;
    case FilterCompare::Lt:
      return c < 0;
    case FilterCompare::Gt:
      return c > 0;
    case FilterCompare::Le:
      return c <= 0;
    case FilterCompare::Ge:
      return c >= 0;
  }
  return false;
}

bool StartsWith(std::string_view text, std::string_view prefix, bool caseInsensitive) {
  if (prefix.size() > text.size()) return false;
  text = text.substr(0, prefix.size());
  return caseInsensitive ? SameText(text, prefix) : text == prefix;
}

// Division by zero gives no result. Value turns that into null, so a condition such as A / B > 1
// simply fails for a record where B is 0 instead of raising an error.
std::optional<double> Calculate(FilterArithmetic op, double a, double b) {
  switch (op) {
    case FilterArithmetic::Add:
      return a + b;
    case FilterArithmetic::Subtract:
      return a - b;
    case FilterArithmetic::Multiply:
      return a * b;
    case FilterArithmetic::Divide:
      if (b == 0) return std::nullopt;
      return a / b;
  }
  return std::nullopt;
}

// Keeps a calculated date a date: a date plus 1 is the next day, not a bare number.
Variant Typed(FilterValueType type, double value) {
  return type == FilterValueType::Date ? Variant(TDateTime(value)) : Variant(value);
}

}  // namespace

// Logic here has two values, not SQL's three. A comparison with null is false whichever operator
// it uses, so for a null Price both Price > 5 and Price <> 5 fail, while Not (Price > 5) holds.
bool Node::Test(const Variant* row) const {
  // Each operand needs a scratch of its own, since Value may return a reference to it; with a
  // shared one the second operand could overwrite the first.
  Variant scratch, other;
  switch (kind) {
    case Kind::And:
      return left->Test(row) && right->Test(row);
    case Kind::Or:
      return left->Test(row) || right->Test(row);
    case Kind::Not:
      return !left->Test(row);
    case Kind::IsNull:
      return left->Value(row, scratch).IsNull();
    case Kind::IsNotNull:
      return !left->Value(row, scratch).IsNull();
    case Kind::Prefix: {
      const auto text = left->Value(row, scratch).StringIf();
      if (!text) return false;  // null fails either way
      // Any operator but Eq turns the test round: with Ne and the prefix "AB", "ABC" fails and
      // "XY" passes.
      return StartsWith(*text, prefix, caseInsensitive) == (compare == FilterCompare::Eq);
    }
    case Kind::Compare: {
      // One fixed-length side is enough to drop trailing blanks on both, so a stored "AB   "
      // equals the literal "AB".
      const auto c = CompareForMatch(left->Value(row, scratch), right->Value(row, other),
                                     left->fixed || right->fixed, caseInsensitive);
      return c && Holds(compare, *c);
    }
    default:
      return false;
  }
}

// The result refers to the row, to this node's literal or to `scratch`, so it is valid only while
// these live and `scratch` is not reused. Fields and literals are thus read without a copy.
const Variant& Node::Value(const Variant* row, Variant& scratch) const {
  switch (kind) {
    case Kind::Field:
      return row[field];
    case Kind::Literal:
      return literal;
    case Kind::Upper:
    case Kind::Lower: {
      const Variant& arg = left->Value(row, scratch);
      const auto text = arg.StringIf();
      if (!text) return arg;
      // `text` may point into `scratch` when calls are nested, so the new text is built in full
      // before `scratch` is replaced.
      scratch = Variant(kind == Kind::Upper ? UpperCase(*text) : LowerCase(*text));
      return scratch;
    }
    case Kind::Negate: {
      const auto a = left->Value(row, scratch).TryToDouble();
      scratch = a ? Variant(-*a) : Variant();
      return scratch;
    }
    case Kind::Arithmetic: {
      // Holds the right operand only within this block; the result always goes to the caller's
      // `scratch`, because a reference to this local would dangle.
      Variant other;
      const Variant& a = left->Value(row, scratch);
      const Variant& b = right->Value(row, other);
      if (type == FilterValueType::Text) {
        const auto as = a.StringIf(), bs = b.StringIf();
        // Joining needs two texts; if either side is null or of another kind the result is null,
        // not the other side alone.
        scratch = as && bs ? Variant(std::string(*as).append(*bs)) : Variant();
        return scratch;
      }
      const auto an = a.IsNull() ? std::nullopt : a.TryToDouble();
      const auto bn = b.IsNull() ? std::nullopt : b.TryToDouble();
      const auto result = an && bn ? Calculate(arithmetic, *an, *bn) : std::nullopt;
      scratch = result ? Typed(type, *result) : Variant();
      return scratch;
    }
    default:
      scratch = Variant();
      return scratch;
  }
}

namespace {

// Descends through And only, since an equality under Or or Not need not hold for a matching
// record. A = 1 and (B = 2 or C = 3) yields just A = 1.
void CollectEqualities(const Node& node, std::vector<FilterExpression::Equality>& out) {
  if (node.kind == Kind::And) {
    CollectEqualities(*node.left, out);
    CollectEqualities(*node.right, out);
    return;
  }
  // The indexes compare case and all: a case-insensitive term cannot use them.
  if (node.kind != Kind::Compare || node.compare != FilterCompare::Eq || node.caseInsensitive)
    return;
  // Accepts the field on either side, so 5 = A counts like A = 5. If neither side is a field, or
  // both are, the kind checks below drop the term; a null literal is dropped because it never
  // matches.
  const Node* field = node.left->kind == Kind::Field ? node.left.get() : node.right.get();
  const Node* literal = field == node.left.get() ? node.right.get() : node.left.get();
  if (field->kind != Kind::Field || literal->kind != Kind::Literal || literal->literal.IsNull())
    return;
  out.push_back({field->field, field->fixed, literal->literal});
}

}  // namespace

// The tree must have a root: Matches and RequiredEqualities use it without a check.
FilterExpression::FilterExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here, where Node is a complete type, because destroying the tree needs that.
FilterExpression::~FilterExpression() = default;

// `row` points to the record's values in field order and must reach every field index that the
// filter uses.
bool FilterExpression::Matches(const Variant* row) const {
  return root_->Test(row);
}

// These conditions are necessary but not sufficient: records found through them still have to pass
// Matches. An empty result means that no equality can narrow the search.
std::vector<FilterExpression::Equality> FilterExpression::RequiredEqualities() const {
  std::vector<Equality> out;
  CollectEqualities(*root_, out);
  return out;
}

}  // namespace rg
