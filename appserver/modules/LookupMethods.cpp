// The apportionment screen's lookups: the branch's services, and the dish types and dishes
// the consumption planning admits for a service.
#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"

namespace rg::app {
namespace {

// "T" asks for the whole list; anything else checks the one code given.
bool WholeList(const Args& args, size_t index) {
  return args.Code(index, "all") == "T";
}

TDateTime NextMonth(TDateTime day) {
  const DateParts parts = DecodeDateTime(day);
  return parts.month == 12 ? EncodeDate(parts.year + 1, 1, 1)
                           : EncodeDate(parts.year, parts.month + 1, 1);
}

// Every operator may use every service of the branch; the operator argument is kept for
// a per-operator restriction the desktop does not need.
Variant getServico(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  RequireBranch(db, branch);
  std::string sql =
      "SELECT CDSERVFILI, NMSERVICO, IDUTRETIPRAT FROM SERVFILI WHERE CDFILIAL = :CDFILIAL";
  SqlParams params = {{"CDFILIAL", branch}};
  if (!WholeList(args, 2)) {
    sql += " AND CDSERVFILI = :CDSERVFILI";
    params["CDSERVFILI"] = args.Code(1, "service");
  }
  return LayoutPacket("cdsServico", db.Query(sql + " ORDER BY CDSERVFILI", params));
}

Variant Vd_PratoPrato(Database& db, Args& args) {
  const DataPacket found = db.Query(
      "SELECT IDBLOQALTPRA FROM SERVFILI WHERE CDFILIAL = :CDFILIAL AND CDSERVFILI = :CDSERVFILI",
      {{"CDFILIAL", args.Code(0, "branch")}, {"CDSERVFILI", args.Code(1, "service")}});
  DataPacket answer = EmptyPacket("cdsVdPratoPrato");
  answer.AddRow({found.RowCount() > 0 ? TextAt(found, 0, "IDBLOQALTPRA") : "N"});
  return answer;
}

// The dish types the service's planning uses in the month.
Variant Vd_TipoPrato(Database& db, Args& args) {
  const TDateTime first = args.Day(2, "first day of the month");
  std::string sql =
      "SELECT DISTINCT T.CDTIPOPRAT, T.NMTIPOPRAT FROM CONSPLAN C"
      " JOIN TIPOPRAT T ON T.CDTIPOPRAT = C.CDTIPOPRAT"
      " WHERE C.CDFILIAL = :CDFILIAL AND C.CDSERVFILI = :CDSERVFILI"
      " AND C.DTCONSPLAN >= :INICIO AND C.DTCONSPLAN < :FIM";
  SqlParams params = {{"CDFILIAL", args.Code(0, "branch")},
                      {"CDSERVFILI", args.Code(1, "service")},
                      {"INICIO", first},
                      {"FIM", NextMonth(first)}};
  if (!WholeList(args, 4)) {
    sql += " AND C.CDTIPOPRAT = :CDTIPOPRAT";
    params["CDTIPOPRAT"] = args.Code(3, "dish type");
  }
  return LayoutPacket("cdsTipoPrat", db.Query(sql + " ORDER BY T.CDTIPOPRAT", params));
}

// The dishes of that dish type the service's planning has on the day.
Variant Vd_Prato(Database& db, Args& args) {
  std::string sql =
      "SELECT DISTINCT P.CDFILAUXPRAT, P.CDPRATO, P.NMPRATO FROM CONSPLAN C"
      " JOIN PRATO P ON P.CDPRATO = C.CDPRATO AND P.CDFILAUXPRAT = C.CDFILAUXPRAT"
      " WHERE C.CDFILIAL = :CDFILIAL AND C.CDSERVFILI = :CDSERVFILI"
      " AND C.DTCONSPLAN = :DIA AND C.CDTIPOPRAT = :CDTIPOPRAT";
  SqlParams params = {{"CDFILIAL", args.Code(0, "branch")},
                      {"CDSERVFILI", args.Code(1, "service")},
                      {"DIA", args.Day(2, "day")},
                      {"CDTIPOPRAT", args.Code(3, "dish type")}};
  if (!WholeList(args, 5)) {
    sql += " AND C.CDPRATO = :CDPRATO";
    params["CDPRATO"] = args.Code(4, "dish");
  }
  return LayoutPacket("cdsPrato", db.Query(sql + " ORDER BY P.CDPRATO", params));
}

}  // namespace

void AddLookupMethods(MethodBodies& bodies) {
  bodies["getServico"] = getServico;
  bodies["Vd_PratoPrato"] = Vd_PratoPrato;
  bodies["Vd_TipoPrato"] = Vd_TipoPrato;
  bodies["Vd_Prato"] = Vd_Prato;
}

}  // namespace rg::app
