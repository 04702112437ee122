// The parser of record filters: tokens into a typed expression tree, with every
// literal read as the type of what it is compared with.
#include "platform/Errors.h"
#include "platform/FieldValue.h"
#include "platform/FilterExpression.h"
#include "platform/FilterLexer.h"
#include "platform/FilterNode.h"
#include "platform/Text.h"

namespace rg {

namespace {

using Node = FilterExpression::Node;
using Kind = Node::Kind;
using NodePtr = std::unique_ptr<Node>;
using Type = FilterValueType;

const char* TypeName(Type type) {
  switch (type) {
    case Type::Text:
      return "text";
    case Type::Number:
      return "number";
    case Type::Date:
      return "date";
    case Type::Boolean:
      return "Boolean";
    case Type::Null:
      return "null";
  }
  return "value";
}

// Field types without a case here count as numbers, so a new type that is not a number needs its
// own case.
Type TypeOf(const FieldDef& def) {
  switch (def.type) {
    case FieldType::String:
    case FieldType::FixedString:
      return Type::Text;
    case FieldType::DateTime:
      return Type::Date;
    case FieldType::Boolean:
      return Type::Boolean;
    default:
      return Type::Number;
  }
}

// The field a computed value stands in for when a literal is read as its type.
FieldDef DefOf(const Node& node) {
  // A field keeps its own definition, so a literal is read as exactly its type and a refusal can
  // name it.
  if (node.kind == Kind::Field) return node.def;
  switch (node.type) {
    case Type::Number:
      return {"", FieldType::Float, 0};
    case Type::Date:
      return {"", FieldType::DateTime, 0};
    case Type::Boolean:
      return {"", FieldType::Boolean, 0};
    default:
      return {"", FieldType::String, 0};
  }
}

// A new node has type Null and is not fixed until the caller sets more. ParsePrimary relies on
// this for NULL and BLANK, which need nothing but the kind.
NodePtr MakeNode(Kind kind, NodePtr left = nullptr, NodePtr right = nullptr) {
  auto n = std::make_unique<Node>();
  n->kind = kind;
  n->left = std::move(left);
  n->right = std::move(right);
  return n;
}

bool IsNullLiteral(const Node& n) {
  return n.kind == Kind::Literal && n.type == Type::Null;
}

std::optional<FilterCompare> ComparisonOf(const Token& t) {
  if (t.kind != TokenKind::Operator) return std::nullopt;
  if (t.text == "=") return FilterCompare::Eq;
  if (t.text == "<>") return FilterCompare::Ne;
  if (t.text == "<") return FilterCompare::Lt;
  if (t.text == ">") return FilterCompare::Gt;
  if (t.text == "<=") return FilterCompare::Le;
  if (t.text == ">=") return FilterCompare::Ge;
  return std::nullopt;
}

// `additive` picks the level of precedence: + and - when set, * and / when not. An operator of the
// other level gives no value, which ends the loop in ParseBinary.
std::optional<FilterArithmetic> ArithmeticOf(const Token& t, bool additive) {
  if (t.kind != TokenKind::Operator) return std::nullopt;
  if (additive && t.text == "+") return FilterArithmetic::Add;
  if (additive && t.text == "-") return FilterArithmetic::Subtract;
  if (!additive && t.text == "*") return FilterArithmetic::Multiply;
  if (!additive && t.text == "/") return FilterArithmetic::Divide;
  return std::nullopt;
}

// Recursive descent with a method for each level, from OR down to a single field or literal. tok_
// is the next token not yet used: a method starts with it on its own first token and leaves it on
// the first one it did not take. Conditions and values travel through the same methods, because a
// parenthesis can open either, so the kind of a node is checked wherever only one of them fits.
class Parser {
 public:
  Parser(std::string_view text, const FilterExpression::FieldLookup& lookup, TFilterOptions options)
      : text_(text), lexer_(text), lookup_(lookup), options_(options) {
    // Reads the first token, so the constructor itself raises when the filter starts with
    // something unreadable.
    Advance();
  }

  NodePtr ParseAll() {
    auto root = ParseOr();
    // A lone value such as "QTY" cannot be tested. This check comes before the one for the end, so
    // "QTY 5" is told that a comparison operator is missing, not AND or OR.
    if (!root->IsCondition()) Fail(tok_, "expected a comparison operator");
    if (tok_.kind != TokenKind::End) Fail(tok_, "expected AND, OR or the end of the filter");
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }

  [[noreturn]] void Fail(const Token& at, const std::string& what) const {
    RaiseFilterError(text_, at.column, what);
  }

  // Reports the current token, where the operator should have stood: in "QTY AND X = 1" that is
  // the column of AND.
  void RequireCondition(const Node& n) const {
    if (!n.IsCondition()) Fail(tok_, "expected a comparison operator");
  }
  void RequireValue(const Node& n, const Token& at) const {
    if (n.IsCondition()) Fail(at, "expected a value, not a condition");
  }

  NodePtr ParseOr() {
    auto left = ParseAnd();
    // The operands come from ParseAnd, so AND binds tighter: "A = 1 OR B = 2 AND C = 3" groups the
    // last two.
    while (tok_.IsKeyword("OR")) {
      RequireCondition(*left);
      Advance();
      auto right = ParseAnd();
      RequireCondition(*right);
      left = MakeNode(Kind::Or, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr ParseAnd() {
    auto left = ParseNot();
    while (tok_.IsKeyword("AND")) {
      RequireCondition(*left);
      Advance();
      auto right = ParseNot();
      RequireCondition(*right);
      left = MakeNode(Kind::And, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr ParseNot() {
    if (!tok_.IsKeyword("NOT")) return ParseComparison();
    Advance();
    // The recursion allows NOT to repeat, and it covers a whole comparison: "NOT A = 1" negates A
    // = 1.
    auto operand = ParseNot();
    RequireCondition(*operand);
    return MakeNode(Kind::Not, std::move(operand));
  }

  NodePtr ParseComparison() {
    // A copy, because Advance overwrites tok_ and a later refusal of the left side must still
    // point at its start.
    const Token first = tok_;
    auto left = ParseAdditive();
    if (tok_.IsKeyword("IS")) {
      RequireValue(*left, first);
      Advance();
      Kind kind = Kind::IsNull;
      if (tok_.IsKeyword("NOT")) {
        kind = Kind::IsNotNull;
        Advance();
      }
      if (!tok_.IsKeyword("NULL")) Fail(tok_, "expected NULL");
      Advance();
      return MakeNode(kind, std::move(left));
    }
    if (tok_.IsKeyword("LIKE") || tok_.IsKeyword("IN"))
      Fail(tok_, "the operator " + UpperCase(tok_.text) + " is not supported");
    const auto op = ComparisonOf(tok_);
    // Without an operator the node goes up unchanged. It may be a condition from parentheses or a
    // plain value, for example the argument of Upper(), so the caller decides whether it fits.
    if (!op) return left;
    RequireValue(*left, first);
    const Token opToken = tok_;
    Advance();
    const Token second = tok_;
    auto right = ParseAdditive();
    RequireValue(*right, second);
    // Comparisons do not chain: after "A = B" a further "=" is left in tok_ and refused by the
    // caller.
    return Comparison(*op, std::move(left), std::move(right), first, second, opToken);
  }

  NodePtr Comparison(FilterCompare op, NodePtr a, NodePtr b, const Token& first,
                     const Token& second, const Token& opToken) {
    // Null literals are sorted out first, because an ordinary comparison with null fails for every
    // record. "X = NULL" becomes an IsNull node and "NULL <> X" an IsNotNull node, whichever side
    // the null is on.
    if (IsNullLiteral(*a) || IsNullLiteral(*b)) {
      if (op != FilterCompare::Eq && op != FilterCompare::Ne)
        Fail(opToken, "BLANK and NULL compare only with = or <>");
      NodePtr other = IsNullLiteral(*a) ? std::move(b) : std::move(a);
      return MakeNode(op == FilterCompare::Eq ? Kind::IsNull : Kind::IsNotNull, std::move(other));
    }
    // The literal may stand on either side, so both are tried; TypeLiteral leaves a node alone
    // that is not a literal. This has to happen before PrefixMatch, which looks for a text in the
    // literal.
    TypeLiteral(*a, *b, first);
    TypeLiteral(*b, *a, second);
    // PrefixMatch moves its value out only when it is sure to return a node. After a nullptr both
    // sides are intact for the next attempt and for the plain comparison.
    if (NodePtr prefix = PrefixMatch(op, a, b)) return prefix;
    if (NodePtr prefix = PrefixMatch(op, b, a)) return prefix;
    auto node = MakeNode(Kind::Compare, std::move(a), std::move(b));
    node->compare = op;
    node->caseInsensitive = options_.caseInsensitive && node->left->type == Type::Text &&
                            node->right->type == Type::Text;
    return node;
  }

  // "= 'AB*'" asks for the texts that start with AB, unless the options say otherwise.
  NodePtr PrefixMatch(FilterCompare op, NodePtr& value, NodePtr& literal) const {
    if (options_.noPartialCompare || (op != FilterCompare::Eq && op != FilterCompare::Ne))
      return nullptr;
    // Two literals are never a prefix match: 'ABC' = 'AB*' compares the characters as they stand.
    if (literal->kind != Kind::Literal || value->kind == Kind::Literal || value->type != Type::Text)
      return nullptr;
    const auto text = literal->literal.StringIf();
    if (!text || text->empty() || text->back() != '*') return nullptr;
    auto node = MakeNode(Kind::Prefix, std::move(value));
    node->compare = op;
    // 'AB*' leaves AB, and '*' alone leaves an empty prefix. The operator is kept in `compare`,
    // since = and <> share this kind of node.
    node->prefix = text->substr(0, text->size() - 1);
    node->caseInsensitive = options_.caseInsensitive;
    return node;
  }

  NodePtr ParseAdditive() { return ParseBinary(true); }

  // One loop serves both levels: the operands of + and - are whole products, those of * and / are
  // unary terms. Each result becomes the next left operand, so 10 - 3 - 2 gives 5 and 2 + 3 * 4
  // gives 14.
  NodePtr ParseBinary(bool additive) {
    Token first = tok_;
    auto left = additive ? ParseBinary(false) : ParseUnary();
    while (const auto op = ArithmeticOf(tok_, additive)) {
      RequireValue(*left, first);
      const Token opToken = tok_;
      Advance();
      const Token second = tok_;
      auto right = additive ? ParseBinary(false) : ParseUnary();
      RequireValue(*right, second);
      left = Arithmetic(*op, std::move(left), std::move(right), first, second, opToken);
    }
    return left;
  }

  NodePtr Arithmetic(FilterArithmetic op, NodePtr a, NodePtr b, const Token& first,
                     const Token& second, const Token& opToken) {
    // A text literal next to a number is read as that number's type, so QTY + '5' adds 5.
    // TypeLiteral does not touch a literal beside another literal, so 1 + '5' stays a number and a
    // text and is refused by ArithmeticType.
    if (a->type == Type::Number && b->type == Type::Text) TypeLiteral(*b, *a, second);
    if (b->type == Type::Number && a->type == Type::Text) TypeLiteral(*a, *b, first);
    const Type type = ArithmeticType(op, a->type, b->type, opToken);
    auto node = MakeNode(Kind::Arithmetic, std::move(a), std::move(b));
    node->arithmetic = op;
    node->type = type;
    // The end of a joined text comes from its right operand, so that side alone decides whether
    // trailing blanks count.
    node->fixed = node->right->fixed;
    return node;
  }

  Type ArithmeticType(FilterArithmetic op, Type a, Type b, const Token& at) const {
    const bool add = op == FilterArithmetic::Add, subtract = op == FilterArithmetic::Subtract;
    // A null operand takes the type of the other side, and two nulls count as a number. Booleans
    // match none of these rules, not even beside a null, and end in the refusal.
    if (a == Type::Null && b == Type::Null) return Type::Number;
    if (a == Type::Null && b != Type::Boolean) return b;
    if (b == Type::Null && a != Type::Boolean) return a;
    if (a == Type::Number && b == Type::Number) return Type::Number;
    if (a == Type::Text && b == Type::Text && add) return Type::Text;
    // Dates shift by a number on either side of +, but only a date can stand before the -: date -
    // 1 is a date, date - date is a number, and 1 - date is refused.
    if (a == Type::Date && b == Type::Number && (add || subtract)) return Type::Date;
    if (a == Type::Number && b == Type::Date && add) return Type::Date;
    if (a == Type::Date && b == Type::Date && subtract) return Type::Number;
    Fail(at, std::string("'") + OperatorText(op) + "' does not apply to a " + TypeName(a) +
                 " and a " + TypeName(b));
  }

  static const char* OperatorText(FilterArithmetic op) {
    switch (op) {
      case FilterArithmetic::Add:
        return "+";
      case FilterArithmetic::Subtract:
        return "-";
      case FilterArithmetic::Multiply:
        return "*";
      case FilterArithmetic::Divide:
        return "/";
    }
    return "?";
  }

  NodePtr ParseUnary() {
    if (!(tok_.kind == TokenKind::Operator && tok_.text == "-")) return ParsePrimary();
    const Token minus = tok_;
    Advance();
    const Token operandToken = tok_;
    auto operand = ParseUnary();
    RequireValue(*operand, operandToken);
    // The minus is folded into a number literal so that it stays a literal, which TypeLiteral can
    // still read as the type of a field. `source` follows along: "5" becomes "-5", and a second
    // minus turns it back into "5".
    if (operand->kind == Kind::Literal && operand->type == Type::Number) {
      operand->literal = Variant(-operand->literal.ToDouble());
      operand->source =
          operand->source[0] == '-' ? operand->source.substr(1) : "-" + operand->source;
      return operand;
    }
    if (operand->type != Type::Number && operand->type != Type::Null)
      Fail(minus, std::string("a ") + TypeName(operand->type) + " cannot be negated");
    auto node = MakeNode(Kind::Negate, std::move(operand));
    node->type = Type::Number;
    return node;
  }

  NodePtr ParsePrimary() {
    if (tok_.kind == TokenKind::LParen) {
      Advance();
      // Starts again at the lowest precedence, so the parentheses may hold a condition or a value.
      auto inner = ParseOr();
      if (tok_.kind != TokenKind::RParen) Fail(tok_, "expected ')'");
      Advance();
      return inner;
    }
    if (tok_.IsKeyword("BLANK") || tok_.IsKeyword("NULL")) {
      Advance();
      return MakeNode(Kind::Literal);  // null, of no type yet
    }
    // Reserved words drop through to the refusal at the end, while a bracketed one such as [AND]
    // is looked up as a field.
    if (tok_.kind == TokenKind::Name && !IsReserved(tok_))
      return NextIsParenthesis() ? ParseFunction() : ParseField();
    if (tok_.kind == TokenKind::String) {
      auto n = MakeNode(Kind::Literal);
      n->literal = Variant(tok_.text);
      n->type = Type::Text;
      Advance();
      return n;
    }
    if (tok_.kind == TokenKind::Number) {
      auto d = TryNumber(tok_.text);
      if (!d) Fail(tok_, "'" + tok_.text + "' is not a valid number");
      auto n = MakeNode(Kind::Literal);
      n->literal = Variant(*d);
      n->source = tok_.text;
      n->type = Type::Number;
      Advance();
      return n;
    }
    Fail(tok_, "expected a field name or a value");
  }

  bool NextIsParenthesis() const {
    if (tok_.bracketed) return false;
    // lexer_ already stands behind the name, so a copy can fetch the token after it while lexer_
    // and tok_ stay where they are.
    FilterLexer ahead = lexer_;
    return ahead.Next().kind == TokenKind::LParen;
  }

  NodePtr ParseField() {
    auto ref = lookup_(tok_.text);
    if (!ref) Fail(tok_, "unknown field '" + tok_.text + "'");
    auto n = MakeNode(Kind::Field);
    n->field = ref->index;
    n->def = ref->def;
    n->fixed = ref->def.IsFixed();
    n->type = TypeOf(ref->def);
    Advance();
    return n;
  }

  NodePtr ParseFunction() {
    const Token name = tok_;
    const bool upper = SameText(name.text, "Upper");
    if (!upper && !SameText(name.text, "Lower"))
      Fail(name, "the function '" + name.text + "' is not supported");
    Advance();  // the name
    // ParsePrimary comes here only after NextIsParenthesis has seen this '(', so it needs no
    // check.
    Advance();  // '('
    const Token argToken = tok_;
    // ParseOr accepts more than a text on purpose of the checks that follow: a condition or a
    // wrong type is refused at the column of the argument.
    auto arg = ParseOr();
    RequireValue(*arg, argToken);
    if (arg->type != Type::Text && arg->type != Type::Null)
      Fail(argToken, name.text + "() takes a text, not a " + TypeName(arg->type));
    if (tok_.kind != TokenKind::RParen) Fail(tok_, "expected ')'");
    Advance();
    auto n = MakeNode(upper ? Kind::Upper : Kind::Lower, std::move(arg));
    n->type = Type::Text;
    // Read through n->left, because `arg` was moved into the node above.
    n->fixed = n->left->fixed;
    return n;
  }

  static bool IsReserved(const Token& t) {
    for (const char* word : {"AND", "OR", "NOT", "IS", "NULL", "BLANK", "LIKE", "IN"})
      if (t.IsKeyword(word)) return true;
    return false;
  }

  // std::stod stops quietly at the first character it cannot use, so the length is compared: of
  // "1.2.3" it reads 3 characters out of 5. It throws when the value does not fit a double, which
  // also gives no number.
  static std::optional<double> TryNumber(const std::string& text) {
    try {
      size_t used = 0;
      const double d = std::stod(text, &used);
      if (used == text.size()) return d;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }

  // A literal compared with a value takes the value's type now, so evaluation compares
  // like with like and a literal that cannot be read is refused with its column.
  void TypeLiteral(Node& literal, const Node& other, const Token& at) const {
    // Only a literal changes, and only beside a node that is no literal and has a known type. In
    // all other cases both sides keep the types they were written with.
    if (literal.kind != Kind::Literal || literal.type == Type::Null) return;
    if (other.kind == Kind::Literal || other.type == Type::Null) return;
    const FieldDef def = DefOf(other);
    // Against a text, a number counts as it was written: CODE = 007 looks for "007", not for "7".
    if (other.type == Type::Text && !literal.source.empty())
      literal.literal = Variant(literal.source);
    try {
      // The literal is replaced only when the conversion succeeds, so the message below can still
      // print the value as it was.
      literal.literal = ToMatchValue(def, literal.literal);
    } catch (const EConvertError& e) {
      const std::string target = other.kind == Kind::Field
                                     ? "field '" + def.name + "'"
                                     : std::string("a ") + TypeName(other.type);
      Fail(at, "'" + literal.literal.ToString() + "' is not a valid value for " + target + " (" +
                   e.DetailOrMessage() + ")");
    }
    // With the type and `fixed` of the other side, trailing blanks are treated alike on both sides
    // of the comparison.
    literal.type = other.type;
    literal.fixed = other.fixed;
  }

  std::string_view text_;
  FilterLexer lexer_;
  // Only a reference, which holds because the parser lives no longer than the call of Parse that
  // was given the lookup.
  const FilterExpression::FieldLookup& lookup_;
  TFilterOptions options_;
  Token tok_;
};

}  // namespace

std::shared_ptr<const FilterExpression> FilterExpression::Parse(std::string_view text,
                                                                const FieldLookup& lookup,
                                                                TFilterOptions options) {
  Parser parser(text, lookup, options);
  return std::make_shared<const FilterExpression>(parser.ParseAll());
}

}  // namespace rg
