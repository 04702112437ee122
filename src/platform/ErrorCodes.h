#pragma once
// The one table of the platform's, the host's and the server's error texts. Every error
// carries its code, so a caller (or a test) asks what failed by code and never by the
// wording; the wording lives here alone. A text's %s take the arguments in order: what
// the person typed, an address, the database's own words. The screens' sentences stay in
// their catalogues and carry `ErrorCode::None`.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

enum class ErrorCode : uint16_t {
  None,  // a text of its own: a screen's catalogue, a program's own startup message

  // Platform: values, packets and record sets.
  InternalError,
  ValueOfWrongKind,
  DataNotLoaded,
  EmptyComparison,
  NotANumber,
  NotAnInteger,
  NotABoolean,
  NotADate,
  NotADateTime,
  NotAnIsoDate,
  NumberForCaption,
  AboveMaximum,
  MustBeFilled,
  NoSuchDate,
  NoSuchTime,
  DateOutOfRange,
  NoLocaleSettings,
  FormatMismatch,
  FormatPattern,
  FilterSyntax,
  UnknownFieldType,
  PacketRowOutOfRange,
  PacketRowWidth,
  NoFieldLayout,
  TypedJsonInvalid,
  NumberNotFinite,
  FaultHasNoJson,
  TextNotUtf8,
  ServerFault,  // the application server's own text, as its fault gave it

  // Databases, the same for every back end. The first five carry the database's own
  // words, told apart where the back end can say what happened.
  DatabaseFailed,
  UniqueViolation,
  SyntaxError,
  UnknownObject,  // a table, column or function the database does not have
  ConnectionLost,
  EmptyStatement,
  OneStatementOnly,
  ParametersMustBeNamed,
  ParameterHasNoValue,
  ParameterTypeRefused,
  RowWidthMismatch,
  ColumnValueNotA,
  CopyValueType,
  CannotOpenDatabase,
  InvalidConnectionString,
  CannotConnect,
  ConnectionClosed,
  ConnectionBusy,
  TransactionInProgress,
  NoTransaction,
  TransactionRolledBack,

  // Host: lookups, the application server's calls, TLS, the host session.
  UnexpectedAnswer,
  NoLookupDatabase,
  LookupDatabaseClosed,
  LookupFailed,
  CallTimedOutWrites,
  CallTimedOutReads,
  ServerUnreachable,
  NotSent,
  SecureConnectionFailed,
  NotAnApplicationServer,
  ServerBusy,
  ServerUnavailable,
  NoAnswerInTime,
  ConnectionDropped,
  AnswerUnreadable,
  CallRefused,
  NotConnected,
  NoTransport,
  ServerStopped,
  NoScriptAnswers,
  CallNotEncodable,
  ArgumentNotEncodable,
  AnswerNotEncodable,
  NoSessionToken,
  TlsSetupFailed,
  TlsCertificateUnreadable,
  TlsKeyUnreadable,
  TlsKeyMismatch,
  TlsAuthoritiesUnreadable,
  NoUserInterface,
  NoPickListRowMatches,
  NoPickListRow,
  StockChooserNeedsRecord,

  // The application server: sessions, operators, dispatch and the methods' refusals.
  NoSession,
  SessionGone,
  BadCredentials,
  BranchNotGiven,
  BranchAccessDenied,
  UnknownBranch,
  SecretTooShort,
  UnknownOperator,
  OperatorCodeLength,
  OperatorExists,
  SecretsDiffer,
  NoSecretOnInput,
  SodiumInitFailed,
  HashOutOfMemory,
  UnknownMethod,
  WrongArity,
  ServerFailed,
  MethodNotListed,
  ArgumentRefused,
  ArgumentOfWrongKind,
  NoLayoutNamed,
  QueryHasNoColumn,
  UnknownDatabaseScheme,
  CannotListen,
  NoEventLoop,
  CannotOpenAccessLog,
  RowOfOtherProduct,
  RowNumberUsed,
  UnknownProduct,
  NoOpenWithdrawal,
  RowOfOtherOperator,
  RowNotFound,
  NoPlanningParameters,
  NoStockParameters,
  ServicesWithdrawn,
  RowNumbersExhausted,
  KeyTooLong,
  ListNotGiven,
  ListNotFound,
  ListOfOtherOperator,
  ListOfOtherBranchOrDay,
  ConsumptionKeyNotGiven,
  ListKeyNotGiven,
  ValueNotText,
  ValueNotNumber,
  ValueNotDate,
  ValueNegative,
  ValueTooLong,
  UnknownOperation,
  UnknownProgram,
  BadRowNumber,
  PlanningBranchNotGiven,
  ProductNotGiven,
};

struct CodedText {
  ErrorCode code = ErrorCode::None;
  std::string text;
};

// The table's text of `code`, with its %s unfilled.
std::string_view TextOf(ErrorCode code);
// The text of `code` with its %s filled from `args`, in order.
CodedText ErrorText(ErrorCode code, const std::vector<std::string>& args = {});
// "InternalError": how logs and test failures name a code.
std::string_view NameOf(ErrorCode code);
std::ostream& operator<<(std::ostream& out, ErrorCode code);

// Every code in the order of the table, for whoever checks the table whole.
std::vector<ErrorCode> AllErrorCodes();

}  // namespace rg
