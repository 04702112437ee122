#include "platform/FilterExpression.h"

#include <cctype>
#include <map>

#include "platform/Errors.h"
#include "platform/FieldValue.h"
#include "platform/FilterLexer.h"
#include "platform/Text.h"

namespace rg {

namespace {

enum class Compare { Eq, Ne, Lt, Gt, Le, Ge };

struct Operand {
  bool isField = false;
  int field = -1;
  bool fixed = false;
  Variant literal;
  std::string source;  // a number as written, for comparisons with text fields

  const Variant& Get(const Variant* row) const { return isField ? row[field] : literal; }
};

bool Holds(Compare op, int c) {
  switch (op) {
    case Compare::Eq:
      return c == 0;
    case Compare::Ne:
      return c != 0;
    case Compare::Lt:
      return c < 0;
    case Compare::Gt:
      return c > 0;
    case Compare::Le:
      return c <= 0;
    case Compare::Ge:
      return c >= 0;
  }
  return false;
}

}  // namespace

struct FilterExpression::Node {
  enum class Kind { And, Or, Not, Compare, IsNull, IsNotNull } kind;
  std::unique_ptr<Node> left, right;
  Compare op = Compare::Eq;
  Operand a, b;

  bool Eval(const Variant* row) const {
    switch (kind) {
      case Kind::And:
        return left->Eval(row) && right->Eval(row);
      case Kind::Or:
        return left->Eval(row) || right->Eval(row);
      case Kind::Not:
        return !left->Eval(row);
      case Kind::IsNull:
        return a.Get(row).IsNull();
      case Kind::IsNotNull:
        return !a.Get(row).IsNull();
      case Kind::Compare: {
        auto c = CompareForMatch(a.Get(row), b.Get(row), a.fixed || b.fixed);
        return c && Holds(op, *c);
      }
    }
    return false;
  }
};

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;

class Parser {
 public:
  Parser(std::string_view text, const FilterExpression::FieldLookup& lookup)
      : lexer_(text), lookup_(lookup) {
    Advance();
  }

  std::unique_ptr<Node> ParseAll() {
    auto root = ParseOr();
    if (tok_.kind != TokenKind::End) Fail(tok_, "expected AND, OR or the end of the filter");
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }

  [[noreturn]] void Fail(const Token& at, const std::string& what) {
    throw EFilterError("Filter error at column " + std::to_string(at.column) + ": " + what);
  }

  static std::unique_ptr<Node> Join(Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  std::unique_ptr<Node> ParseOr() {
    auto left = ParseAnd();
    while (tok_.IsKeyword("OR")) {
      Advance();
      left = Join(Kind::Or, std::move(left), ParseAnd());
    }
    return left;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto left = ParseNot();
    while (tok_.IsKeyword("AND")) {
      Advance();
      left = Join(Kind::And, std::move(left), ParseNot());
    }
    return left;
  }

  std::unique_ptr<Node> ParseNot() {
    if (tok_.IsKeyword("NOT")) {
      Advance();
      return Join(Kind::Not, ParseNot(), nullptr);
    }
    if (tok_.kind == TokenKind::LParen) {
      Advance();
      auto inner = ParseOr();
      if (tok_.kind != TokenKind::RParen) Fail(tok_, "expected ')'");
      Advance();
      return inner;
    }
    return ParseComparison();
  }

  std::unique_ptr<Node> ParseComparison() {
    const Token first = tok_;
    Operand a = ParseOperand();
    auto node = std::make_unique<Node>();
    if (tok_.IsKeyword("IS")) {
      Advance();
      node->kind = Kind::IsNull;
      if (tok_.IsKeyword("NOT")) {
        node->kind = Kind::IsNotNull;
        Advance();
      }
      if (!tok_.IsKeyword("NULL")) Fail(tok_, "expected NULL");
      Advance();
      node->a = std::move(a);
      return node;
    }
    if (tok_.kind != TokenKind::Operator) Fail(tok_, "expected a comparison operator");
    node->kind = Kind::Compare;
    node->op = OperatorOf(tok_.text);
    Advance();
    const Token second = tok_;
    Operand b = ParseOperand();
    TypeLiteral(a, b, first);
    TypeLiteral(b, a, second);
    node->a = std::move(a);
    node->b = std::move(b);
    return node;
  }

  static Compare OperatorOf(std::string_view op) {
    if (op == "=") return Compare::Eq;
    if (op == "<>") return Compare::Ne;
    if (op == "<") return Compare::Lt;
    if (op == ">") return Compare::Gt;
    if (op == "<=") return Compare::Le;
    return Compare::Ge;
  }

  Operand ParseOperand() {
    Operand o;
    if (tok_.kind == TokenKind::Name && !IsReserved(tok_)) {
      auto ref = lookup_(tok_.text);
      if (!ref) Fail(tok_, "unknown field '" + tok_.text + "'");
      o.isField = true;
      o.field = ref->index;
      o.fixed = ref->def.IsFixed();
      fieldDefs_[ref->index] = ref->def;
    } else if (tok_.kind == TokenKind::String) {
      o.literal = Variant(tok_.text);
    } else if (tok_.kind == TokenKind::Number) {
      auto d = TryNumber(tok_.text);
      if (!d) Fail(tok_, "'" + tok_.text + "' is not a valid number");
      o.literal = Variant(*d);
      o.source = tok_.text;
    } else {
      Fail(tok_, "expected a field name or a value");
    }
    Advance();
    return o;
  }

  static bool IsReserved(const Token& t) {
    for (const char* word : {"AND", "OR", "NOT", "IS", "NULL"})
      if (t.IsKeyword(word)) return true;
    return false;
  }

  static std::optional<double> TryNumber(const std::string& text) {
    try {
      size_t used = 0;
      const double d = std::stod(text, &used);
      if (used == text.size()) return d;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }

  // A literal compared with a field takes the field's type now, so evaluation compares
  // like with like and a literal that cannot be read is refused with its column.
  void TypeLiteral(Operand& literal, const Operand& field, const Token& at) {
    if (literal.isField || !field.isField) return;
    const FieldDef& def = fieldDefs_.at(field.field);
    const bool textField = def.type == FieldType::String || def.IsFixed();
    if (textField && !literal.source.empty()) literal.literal = Variant(literal.source);
    try {
      literal.literal = ToMatchValue(def, literal.literal);
    } catch (const EConvertError& e) {
      Fail(at, "'" + literal.literal.ToString() + "' is not a valid value for field '" + def.name +
                   "' (" + e.what() + ")");
    }
    literal.fixed = field.fixed;
  }

  FilterLexer lexer_;
  const FilterExpression::FieldLookup& lookup_;
  Token tok_;
  std::map<int, FieldDef> fieldDefs_;
};

void CollectEqualities(const Node& node, std::vector<FilterExpression::Equality>& out) {
  if (node.kind == Kind::And) {
    CollectEqualities(*node.left, out);
    CollectEqualities(*node.right, out);
    return;
  }
  if (node.kind != Kind::Compare || node.op != Compare::Eq) return;
  const Operand* field = node.a.isField ? &node.a : (node.b.isField ? &node.b : nullptr);
  const Operand* literal = node.a.isField ? &node.b : &node.a;
  if (!field || literal->isField || literal->literal.IsNull()) return;
  out.push_back({field->field, field->fixed, literal->literal});
}

}  // namespace

FilterExpression::FilterExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
FilterExpression::~FilterExpression() = default;

std::shared_ptr<const FilterExpression> FilterExpression::Parse(std::string_view text,
                                                                const FieldLookup& lookup) {
  Parser parser(text, lookup);
  return std::make_shared<const FilterExpression>(parser.ParseAll());
}

bool FilterExpression::Matches(const Variant* row) const {
  return root_->Eval(row);
}

std::vector<FilterExpression::Equality> FilterExpression::RequiredEqualities() const {
  std::vector<Equality> out;
  CollectEqualities(*root_, out);
  return out;
}

}  // namespace rg
