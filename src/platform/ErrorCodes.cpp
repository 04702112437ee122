/*
 * Turns an error code into its name, its message pattern or a finished message, all read from one
 * constant table. A code's number is also its row in that table, so a lookup is a plain array
 * access, and a check during the build keeps rows and numbers in step. Name and text go through
 * the same lookup, which falls back to the first row for a number past the end. A finished message
 * is the pattern with its %s places filled from the caller's arguments. The table is constant
 * data, so nothing has to be set up first and no call changes what another one sees.
 */
#include "platform/ErrorCodes.h"

#include <ostream>

#include "platform/Format.h"

namespace rg {
namespace {

// Rows fill this by position, so the order of the three fields is part of the table's layout. The
// name and the text have the same type: exchanging them in a row would still compile, and the
// message would then be given out as the name.
struct Entry {
  // Must equal the row's own position counted from 0: None is row 0, NotANumber is row 5. It is
  // stored although the position implies it, because the build-time check compares it and
  // AllErrorCodes hands it out.
  ErrorCode code;
  // The enumerator's spelling, written out by hand. The check below compares codes and not names,
  // so renaming an enumerator means changing this string as well.
  std::string_view name;
  // A pattern whose %s places take the arguments in order, so rewording a message must keep that
  // order unless the callers change with it. A row of "%s" alone, such as ServerFault or
  // UniqueViolation, has no wording of its own: the caller's text becomes the whole message and
  // the code alone tells the kind of failure.
  std::string_view text;
};

// In the order of the enumeration, which the check below holds to.
constexpr Entry kTable[] = {
    {ErrorCode::None, "None", "%s"},

    {ErrorCode::InternalError, "InternalError",
     "Ocorreu um erro interno e a operação foi interrompida. Tente de novo; se o erro se "
     "repetir, informe o suporte com os detalhes desta mensagem."},
    // A value received from elsewhere (the server, the launch): nothing the person typed,
    // so nothing they can correct.
    {ErrorCode::ValueOfWrongKind, "ValueOfWrongKind",
     "Um valor recebido não está na forma esperada e a operação foi interrompida. Tente de "
     "novo; se o erro se repetir, informe o suporte com os detalhes desta mensagem."},
    // Data that does not fit the record set meant to hold it is refused whole.
    {ErrorCode::DataNotLoaded, "DataNotLoaded",
     "Os dados recebidos não correspondem ao que a tela espera e não foram carregados. Tente "
     "de novo; se o erro se repetir, informe o suporte com os detalhes desta mensagem."},
    {ErrorCode::EmptyComparison, "EmptyComparison",
     "Um valor vazio não pode ser comparado a um número ou a uma data: informe um valor."},
    {ErrorCode::NotANumber, "NotANumber", "\"%s\" não é um número válido."},
    {ErrorCode::NotAnInteger, "NotAnInteger", "\"%s\" não é um número inteiro válido."},
    {ErrorCode::NotABoolean, "NotABoolean", "\"%s\" não é um valor válido de sim ou não."},
    {ErrorCode::NotADate, "NotADate", "\"%s\" não é uma data válida."},
    {ErrorCode::NotADateTime, "NotADateTime", "\"%s\" não é uma data e hora válida."},
    {ErrorCode::NotAnIsoDate, "NotAnIsoDate", "\"%s\" não é uma data válida (AAAA-MM-DD)."},
    // The typed text, the column's title, the decimal separator.
    {ErrorCode::NumberForCaption, "NumberForCaption",
     "\"%s\" não é um número para \"%s\": os decimais vêm depois de \"%s\". Corrija o valor."},
    // The value, the column's title, the maximum.
    {ErrorCode::AboveMaximum, "AboveMaximum",
     "O valor %s é maior que o máximo de \"%s\" (%s). Digite um valor menor."},
    {ErrorCode::MustBeFilled, "MustBeFilled", "\"%s\" deve ser informado."},
    // Day, month, year.
    {ErrorCode::NoSuchDate, "NoSuchDate", "A data %s/%s/%s não existe."},
    {ErrorCode::NoSuchTime, "NoSuchTime", "A hora %s não existe."},
    {ErrorCode::DateOutOfRange, "DateOutOfRange",
     "Uma data fora dos anos 1 a 9999 não pode ser usada."},
    {ErrorCode::NoLocaleSettings, "NoLocaleSettings", "No format settings for the locale '%s'"},
    {ErrorCode::FormatMismatch, "FormatMismatch",
     "Format '%s' invalid or incompatible with argument"},
    // The pattern, what is wrong, the 1-based position.
    {ErrorCode::FormatPattern, "FormatPattern", "Format pattern '%s': %s at position %s"},
    // The column, what is wrong, the filter's text.
    {ErrorCode::FilterSyntax, "FilterSyntax", "Filter error at column %s: %s, in \"%s\""},
    {ErrorCode::UnknownFieldType, "UnknownFieldType", "Unknown field type \"%s\""},
    {ErrorCode::PacketRowOutOfRange, "PacketRowOutOfRange",
     "Row %s is out of range (packet has %s rows)"},
    {ErrorCode::PacketRowWidth, "PacketRowWidth", "A packet row has %s values for %s fields"},
    {ErrorCode::NoFieldLayout, "NoFieldLayout", "No field layout for the record set %s"},
    // The JSON path, what is wrong there.
    {ErrorCode::TypedJsonInvalid, "TypedJsonInvalid", "Invalid typed JSON at %s: %s"},
    {ErrorCode::NumberNotFinite, "NumberNotFinite", "A number that is not finite has no JSON form"},
    {ErrorCode::FaultHasNoJson, "FaultHasNoJson",
     "A server fault is not a value and has no typed JSON form"},
    {ErrorCode::TextNotUtf8, "TextNotUtf8", "A text that is not valid UTF-8 has no JSON form"},
    {ErrorCode::ServerFault, "ServerFault", "%s"},

    {ErrorCode::DatabaseFailed, "DatabaseFailed", "%s"},
    {ErrorCode::UniqueViolation, "UniqueViolation", "%s"},
    {ErrorCode::SyntaxError, "SyntaxError", "%s"},
    {ErrorCode::UnknownObject, "UnknownObject", "%s"},
    {ErrorCode::ConnectionLost, "ConnectionLost", "%s"},
    {ErrorCode::EmptyStatement, "EmptyStatement", "Empty SQL statement"},
    {ErrorCode::OneStatementOnly, "OneStatementOnly", "Only one statement may be run at a time"},
    {ErrorCode::ParametersMustBeNamed, "ParametersMustBeNamed", "Parameters must be named (:NAME)"},
    {ErrorCode::ParameterHasNoValue, "ParameterHasNoValue", "Parameter '%s' has no value"},
    // The parameter, the variant's kind.
    {ErrorCode::ParameterTypeRefused, "ParameterTypeRefused",
     "Parameter '%s' cannot take a value of type %s"},
    {ErrorCode::RowWidthMismatch, "RowWidthMismatch",
     "A row has another number of values than columns"},
    // The column, what it should hold ("date", "number").
    {ErrorCode::ColumnValueNotA, "ColumnValueNotA", "Column '%s' holds a value that is not a %s"},
    {ErrorCode::CopyValueType, "CopyValueType", "A copied value cannot be of type %s"},
    // The file, the database's words.
    {ErrorCode::CannotOpenDatabase, "CannotOpenDatabase", "Cannot open database '%s': %s"},
    {ErrorCode::InvalidConnectionString, "InvalidConnectionString",
     "Invalid PostgreSQL connection string"},
    {ErrorCode::CannotConnect, "CannotConnect", "Cannot connect to PostgreSQL: %s"},
    {ErrorCode::ConnectionClosed, "ConnectionClosed", "The database connection is closed"},
    {ErrorCode::ConnectionBusy, "ConnectionBusy",
     "The database connection is still reading the rows of another statement"},
    {ErrorCode::TransactionInProgress, "TransactionInProgress",
     "A transaction is already in progress"},
    {ErrorCode::NoTransaction, "NoTransaction", "No transaction is in progress"},
    {ErrorCode::TransactionRolledBack, "TransactionRolledBack",
     "The transaction failed earlier and was rolled back"},

    // The server answered, but not in the shape the call expects: most often a server of
    // another version of the system.
    {ErrorCode::UnexpectedAnswer, "UnexpectedAnswer",
     "O servidor de aplicação respondeu de uma forma que o sistema não reconhece, e a operação "
     "foi interrompida. Verifique se o servidor está na mesma versão do sistema; se o erro se "
     "repetir, informe o suporte com os detalhes desta mensagem."},
    {ErrorCode::NoLookupDatabase, "NoLookupDatabase",
     "A pesquisa não pode ser feita: nenhum banco de dados foi configurado para as "
     "pesquisas. Informe o banco de dados nas configurações e abra a tela de novo."},
    {ErrorCode::LookupDatabaseClosed, "LookupDatabaseClosed",
     "A pesquisa não pode ser feita: a conexão com o banco de dados foi encerrada. Feche a "
     "tela e abra-a de novo; se o erro se repetir, informe o suporte."},
    {ErrorCode::LookupFailed, "LookupFailed",
     "A pesquisa não pôde ser lida do banco de dados. Tente de novo; se o erro se repetir, "
     "informe o suporte com os detalhes desta mensagem."},
    // What the person asked for ("Atualização da retirada do dia"), "30 segundos". A call
    // that changes what the server stores must be checked before it is repeated.
    {ErrorCode::CallTimedOutWrites, "CallTimedOutWrites",
     "%s não terminou a tempo: o servidor de aplicação não respondeu em %s. A operação pode "
     "ter sido concluída ou não no servidor: atualize a tela (Verificar, F5) e confira os "
     "dados antes de repeti-la."},
    {ErrorCode::CallTimedOutReads, "CallTimedOutReads",
     "%s não terminou a tempo: o servidor de aplicação não respondeu em %s. A tela continua "
     "com os dados que tinha. Tente de novo em alguns instantes; se voltar a acontecer, "
     "informe o suporte com os detalhes desta mensagem."},
    // The server's address in each of these.
    {ErrorCode::ServerUnreachable, "ServerUnreachable",
     "Não foi possível conectar ao servidor de aplicação em %s. Verifique se o servidor está "
     "no ar e se o endereço e a porta nas configurações estão corretos; depois tente de novo."},
    {ErrorCode::NotSent, "NotSent",
     "Não foi possível conectar ao servidor de aplicação em %s; a operação não foi enviada e "
     "nada foi gravado. Verifique se o servidor está no ar e tente de novo."},
    {ErrorCode::SecureConnectionFailed, "SecureConnectionFailed",
     "Não foi possível estabelecer uma conexão segura com o servidor de aplicação em %s. "
     "Verifique se o servidor usa TLS e se o seu certificado é reconhecido por este "
     "computador."},
    {ErrorCode::NotAnApplicationServer, "NotAnApplicationServer",
     "O serviço em %s não é um servidor de aplicação. Verifique o endereço e a porta nas "
     "configurações."},
    {ErrorCode::ServerBusy, "ServerBusy",
     "O servidor de aplicação em %s está ocupado e não atendeu a operação; nada foi gravado. "
     "Aguarde alguns instantes e tente de novo."},
    {ErrorCode::ServerUnavailable, "ServerUnavailable",
     "O servidor de aplicação em %s não está disponível no momento. A operação pode ter sido "
     "concluída ou não: confira os dados na tela antes de repeti-la."},
    {ErrorCode::NoAnswerInTime, "NoAnswerInTime",
     "O servidor de aplicação em %s não respondeu a tempo. A operação pode ter sido concluída "
     "ou não: confira os dados na tela antes de repeti-la."},
    {ErrorCode::ConnectionDropped, "ConnectionDropped",
     "A conexão com o servidor de aplicação em %s caiu antes da resposta. A operação pode ter "
     "sido concluída ou não: confira os dados na tela antes de repeti-la."},
    {ErrorCode::AnswerUnreadable, "AnswerUnreadable",
     "O servidor de aplicação enviou uma resposta que não pôde ser lida. Verifique se o "
     "endereço nas configurações é o do servidor de aplicação e se o servidor e este programa "
     "são da mesma versão."},
    {ErrorCode::CallRefused, "CallRefused",
     "O servidor de aplicação recusou a operação. Verifique se o servidor e este programa são "
     "da mesma versão."},
    {ErrorCode::NotConnected, "NotConnected",
     "Não há conexão com o servidor de aplicação. Feche a tela e abra-a de novo."},
    {ErrorCode::NoTransport, "NoTransport",
     "Este programa não está configurado para chamar o servidor de aplicação."},
    {ErrorCode::ServerStopped, "ServerStopped", "The application server (%s) has stopped"},
    // The server's name, the method.
    {ErrorCode::NoScriptAnswers, "NoScriptAnswers", "No script answers %s.%s"},
    // The method, why.
    {ErrorCode::CallNotEncodable, "CallNotEncodable", "The call of %s cannot be sent: %s"},
    // The 1-based argument, the method, why.
    {ErrorCode::ArgumentNotEncodable, "ArgumentNotEncodable",
     "Argument %s of %s cannot be sent: %s"},
    {ErrorCode::AnswerNotEncodable, "AnswerNotEncodable", "The answer cannot be sent: %s"},
    {ErrorCode::NoSessionToken, "NoSessionToken",
     "The application server's sign-in answered no session token"},
    // What TLS itself said in each of these, after the file where there is one.
    {ErrorCode::TlsSetupFailed, "TlsSetupFailed", "Cannot set up TLS: %s"},
    {ErrorCode::TlsCertificateUnreadable, "TlsCertificateUnreadable",
     "Cannot read the TLS certificate %s: %s"},
    {ErrorCode::TlsKeyUnreadable, "TlsKeyUnreadable", "Cannot read the TLS key %s: %s"},
    // The key, the certificate.
    {ErrorCode::TlsKeyMismatch, "TlsKeyMismatch",
     "The TLS key %s does not match the certificate %s"},
    // The authorities' file, or "of the system".
    {ErrorCode::TlsAuthoritiesUnreadable, "TlsAuthoritiesUnreadable",
     "Cannot read the TLS authorities %s: %s"},
    {ErrorCode::NoUserInterface, "NoUserInterface",
     "No user interface is installed in the host session"},
    {ErrorCode::NoPickListRowMatches, "NoPickListRowMatches", "No row of the pick list matches %s"},
    // The 1-based row asked for, the rows shown.
    {ErrorCode::NoPickListRow, "NoPickListRow", "The pick list has no row %s (it shows %s)"},
    {ErrorCode::StockChooserNeedsRecord, "StockChooserNeedsRecord",
     "The stock-location chooser needs a record"},

    {ErrorCode::NoSession, "NoSession", "Sessão não iniciada: entre com operador e senha."},
    {ErrorCode::SessionGone, "SessionGone", "Sessão encerrada ou expirada: entre novamente."},
    {ErrorCode::BadCredentials, "BadCredentials", "Operador ou senha inválidos."},
    {ErrorCode::BranchNotGiven, "BranchNotGiven", "Filial não informada."},
    {ErrorCode::BranchAccessDenied, "BranchAccessDenied", "Acesso negado à filial %s."},
    {ErrorCode::UnknownBranch, "UnknownBranch", "Filial %s não cadastrada."},
    {ErrorCode::SecretTooShort, "SecretTooShort", "A senha deve ter ao menos %s caracteres."},
    {ErrorCode::UnknownOperator, "UnknownOperator", "Operador %s não cadastrado."},
    {ErrorCode::OperatorCodeLength, "OperatorCodeLength",
     "O código do operador deve ter de 1 a 10 caracteres."},
    {ErrorCode::OperatorExists, "OperatorExists", "Operador %s já cadastrado."},
    {ErrorCode::SecretsDiffer, "SecretsDiffer", "As senhas não conferem."},
    {ErrorCode::NoSecretOnInput, "NoSecretOnInput", "No secret was given on standard input"},
    {ErrorCode::SodiumInitFailed, "SodiumInitFailed", "libsodium cannot be initialised"},
    {ErrorCode::HashOutOfMemory, "HashOutOfMemory",
     "Not enough memory to hash the operator's secret"},
    // The method, its module.
    {ErrorCode::UnknownMethod, "UnknownMethod",
     "O servidor de aplicação não tem a operação %s de %s: ele é de outra versão do sistema. "
     "Atualize o servidor ou informe o suporte."},
    // The method, the values received, the values it takes.
    {ErrorCode::WrongArity, "WrongArity",
     "O servidor de aplicação recebeu a operação %s com %s valores em vez de %s: ele é de outra "
     "versão do sistema. Atualize o servidor ou informe o suporte."},
    // A failure logged under the id given, with what support needs in the log alone.
    {ErrorCode::ServerFailed, "ServerFailed",
     "Falha no servidor de aplicação (ocorrência %s): nada foi gravado. Informe este número ao "
     "suporte."},
    {ErrorCode::MethodNotListed, "MethodNotListed",
     "Method %s is not in the list of remote methods"},
    // The method, what is wrong with its arguments.
    {ErrorCode::ArgumentRefused, "ArgumentRefused", "%s: %s"},
    // The method, the 1-based argument, its name, the kind due, the kind received.
    {ErrorCode::ArgumentOfWrongKind, "ArgumentOfWrongKind",
     "%s: argument %s (%s) must be %s, not %s"},
    {ErrorCode::NoLayoutNamed, "NoLayoutNamed", "No record-set layout named %s"},
    {ErrorCode::QueryHasNoColumn, "QueryHasNoColumn", "The query has no column %s"},
    {ErrorCode::UnknownDatabaseScheme, "UnknownDatabaseScheme",
     "Unknown database \"%s\": use sqlite:FILE or postgresql:CONNINFO"},
    {ErrorCode::CannotListen, "CannotListen", "Cannot listen on %s (%s)"},
    {ErrorCode::NoEventLoop, "NoEventLoop", "Cannot start the HTTP server: no event loop"},
    {ErrorCode::CannotOpenAccessLog, "CannotOpenAccessLog", "Cannot open the access log %s"},
    // The row, its product, the product written.
    {ErrorCode::RowOfOtherProduct, "RowOfOtherProduct",
     "Linha de retirada %s é do produto %s, não do produto %s."},
    {ErrorCode::RowNumberUsed, "RowNumberUsed", "Número de retirada %s já utilizado."},
    {ErrorCode::UnknownProduct, "UnknownProduct", "Produto %s não cadastrado."},
    {ErrorCode::NoOpenWithdrawal, "NoOpenWithdrawal",
     "Nenhuma retirada aberta para a filial %s neste dia."},
    {ErrorCode::RowOfOtherOperator, "RowOfOtherOperator",
     "Linha de retirada %s pertence a outro operador."},
    {ErrorCode::RowNotFound, "RowNotFound", "Linha de retirada %s não encontrada."},
    {ErrorCode::NoPlanningParameters, "NoPlanningParameters",
     "Parâmetros de planejamento da filial %s não cadastrados."},
    {ErrorCode::NoStockParameters, "NoStockParameters",
     "Parâmetros de estoque da filial %s não cadastrados."},
    // The day, the services.
    {ErrorCode::ServicesWithdrawn, "ServicesWithdrawn",
     "Operação bloqueada! Serviço(s) possui(em) retirada para dia %s : %s"},
    {ErrorCode::RowNumbersExhausted, "RowNumbersExhausted",
     "Numeração de retirada esgotada: o número passaria de 10 dígitos."},
    {ErrorCode::KeyTooLong, "KeyTooLong",
     "Chave de lista ou de consumo com mais de 10 caracteres."},
    {ErrorCode::ListNotGiven, "ListNotGiven", "Lista de retirada não informada."},
    {ErrorCode::ListNotFound, "ListNotFound", "Lista de retirada %s não encontrada."},
    {ErrorCode::ListOfOtherOperator, "ListOfOtherOperator",
     "Lista de retirada %s pertence a outro operador."},
    {ErrorCode::ListOfOtherBranchOrDay, "ListOfOtherBranchOrDay",
     "Lista de retirada %s pertence a outra filial ou a outro dia."},
    {ErrorCode::ConsumptionKeyNotGiven, "ConsumptionKeyNotGiven",
     "Chave do consumo planejado não informada."},
    {ErrorCode::ListKeyNotGiven, "ListKeyNotGiven", "Chave da lista de retirada não informada."},
    // The field in each of these.
    {ErrorCode::ValueNotText, "ValueNotText", "Valor de %s inválido: deve ser um texto."},
    {ErrorCode::ValueNotNumber, "ValueNotNumber", "Valor de %s inválido: deve ser um número."},
    {ErrorCode::ValueNotDate, "ValueNotDate", "Valor de %s inválido: deve ser uma data."},
    {ErrorCode::ValueNegative, "ValueNegative",
     "Valor de %s inválido: deve ser um número não negativo."},
    {ErrorCode::ValueTooLong, "ValueTooLong", "Valor de %s com mais de %s caracteres."},
    {ErrorCode::UnknownOperation, "UnknownOperation", "Operação %s inválida: use INS, UPD ou DEL."},
    {ErrorCode::UnknownProgram, "UnknownProgram", "Programa %s desconhecido."},
    {ErrorCode::BadRowNumber, "BadRowNumber",
     "Número da retirada \"%s\" inválido: deve ter 10 dígitos."},
    {ErrorCode::PlanningBranchNotGiven, "PlanningBranchNotGiven",
     "Filial do planejamento não informada."},
    {ErrorCode::ProductNotGiven, "ProductNotGiven", "Produto não informado."},
};

// True when row i carries the code numbered i, which is what lets a lookup index the table without
// searching it. A row doubled, exchanged or left out in the middle breaks this. With NotANumber
// (5) and NotAnInteger (6) exchanged, the loop reaches i = 5, finds 6 and answers false. Being
// constexpr, it can run inside the static_assert, at no cost to the running program.
constexpr bool InEnumOrder() {
  // The bound comes from the table itself, so a new row is covered with no count to update. The
  // loop walks the rows, not the enumerators: a code appended to the enumeration needs its row
  // appended in the same change.
  for (size_t i = 0; i < std::size(kTable); ++i)
    if (static_cast<size_t>(kTable[i].code) != i) return false;
  // Getting here also means that the numbers of the listed codes run upward from 0 without a gap.
  // An enumerator given an explicit value that skips ahead would have failed at its row.
  return true;
}
// Stops the build, where a misplaced row would otherwise show up at run time as one error reported
// in the words of another. It has to stand after both the table and the function's body, since the
// compiler needs the two complete to evaluate it.
static_assert(InEnumOrder(), "the table lists every code once, in the enumeration's order");

// The single step from a code to its row, shared by the name and the text so that both treat an
// odd number alike. It has an answer for any number and does not throw, which matters because it
// runs while another error is being reported. The reference is to constant static data and stays
// valid for the whole run.
const Entry& EntryOf(ErrorCode code) {
  // An unsigned position lets one comparison cover both ends: a negative number would turn into a
  // very large one here and miss the table just as a number that is too high does.
  const auto index = static_cast<size_t>(code);
  // The row count itself is the first number to miss, and without the test it would read past the
  // array. A miss gets the row of None, whose pattern "%s" lets the caller's own text through
  // instead of putting the words of some unrelated error around it. Row 0 therefore has to keep a
  // neutral pattern.
  return index < std::size(kTable) ? kTable[index] : kTable[0];
}

}  // namespace

// Gives the pattern with its %s places still open, as in "A data %s/%s/%s não existe." for
// NoSuchDate; ErrorText is the one that fills them. The view points into a string literal, so it
// may be kept without copying the characters.
std::string_view TextOf(ErrorCode code) {
  return EntryOf(code).text;
}

// Keeps the code beside the finished text, so a receiver can decide by the code and show the text
// without having to parse it. The arguments are strings already: the caller chooses how a number
// or a date is written. NoSuchDate with "30", "2" and "2026" gives "A data 30/2/2026 não existe."
CodedText ErrorText(ErrorCode code, const std::vector<std::string>& args) {
  // The number of arguments has to suit the pattern: ArgumentOfWrongKind has five places,
  // WrongArity three and NoSession none. The compiler cannot compare the two, since the pattern is
  // looked up by code and the list is built by the caller. Adding or dropping a place in a row
  // means visiting the callers that use its code.
  return {code, Format(TextOf(code), args)};
}

// The name does not depend on the wording or the language of the message, so the text can be
// rewritten without disturbing anything that goes by the name. A number past the table also reads
// "None", so that answer alone does not prove the code was ErrorCode::None.
std::string_view NameOf(ErrorCode code) {
  return EntryOf(code).name;
}

// Writes a code as a word such as NotADate, with neither its number nor its message. The message
// is left out because its %s places would still be open: a code alone carries no arguments.
std::ostream& operator<<(std::ostream& out, ErrorCode code) {
  // The name goes out as one string, so a field width set on the stream pads it as a whole.
  // Handing the stream back lets further output be chained after the code.
  return out << NameOf(code);
}

// The codes come in the order of their numbers, so element 5 is NotANumber. None is included as
// element 0, and a caller interested in failures alone has to skip it. Each call builds a new
// vector that belongs to the caller, who may sort or shorten it without touching the table.
std::vector<ErrorCode> AllErrorCodes() {
  std::vector<ErrorCode> codes;
  // Reading the codes from the table, not from a second list, means a new row appears here by
  // itself, and each code handed out is sure to have a name and a text of its own.
  for (const Entry& entry : kTable) codes.push_back(entry.code);
  return codes;
}

}  // namespace rg
