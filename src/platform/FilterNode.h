#pragma once
// The tree of a parsed record filter, shared by its parser and its evaluator. A node is
// either a condition (Test) or a value (Value); the parser never mixes them up.
#include <memory>
#include <string>

#include "platform/FilterExpression.h"
#include "platform/Variant.h"

namespace rg {

enum class FilterCompare { Eq, Ne, Lt, Gt, Le, Ge };
enum class FilterArithmetic { Add, Subtract, Multiply, Divide };
// What a value node yields, known when the filter is parsed.
enum class FilterValueType { Text, Number, Date, Boolean, Null };

struct FilterExpression::Node {
  // Conditions first, up to Prefix; values after.
  enum class Kind {
    And,
    Or,
    Not,
    Compare,
    IsNull,
    IsNotNull,
    Prefix,
    Field,
    Literal,
    Arithmetic,
    Negate,
    Upper,
    Lower
  } kind;
  std::unique_ptr<Node> left, right;

  FilterCompare compare = FilterCompare::Eq;
  FilterArithmetic arithmetic = FilterArithmetic::Add;
  bool caseInsensitive = false;  // Compare and Prefix
  std::string prefix;            // Prefix: the literal without its '*'

  FilterValueType type = FilterValueType::Null;
  bool fixed = false;  // a value of a fixed-length text: trailing blanks do not count
  int field = -1;      // Field
  FieldDef def;        // Field
  Variant literal;     // Literal
  std::string source;  // Literal: a number as written, for comparisons with texts

  bool IsCondition() const { return kind <= Kind::Prefix; }

  bool Test(const Variant* row) const;
  // A field's or literal's own value, or one computed into `scratch`.
  const Variant& Value(const Variant* row, Variant& scratch) const;
};

}  // namespace rg
