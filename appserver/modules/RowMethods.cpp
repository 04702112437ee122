// One row of the launch's temporary withdrawal at a time, as both screens write them:
// detail rows change, apportionment rows come and go, a grid line's product is removed.
#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

constexpr std::string_view kWithdrawalProgram = "DIH08000";
constexpr std::string_view kApportionmentProgram = "DIH08002";

// SetRetGeral's 20 arguments, by position.
struct RowWrite {
  std::string operation, number, branch, service, product, dishType, dish, dishBranch, type,
      program;
  TDateTime day;
  double forecast = 0, extra = 0, returned = 0, unitValue = 0, withdrawn = 0;
  std::string storeRoom, place, lot, subLot;
};

RowWrite ReadWrite(const Args& a) {
  RowWrite w;
  w.operation = a.Code(0, "operation");
  w.number = a.Code(1, "row number");
  w.branch = a.Code(2, "planning branch");
  w.service = a.Code(3, "service");
  w.day = a.Day(4, "planning day");
  w.product = a.Code(5, "product");
  w.dishType = a.Code(6, "dish type");
  w.dish = a.Code(7, "dish");
  w.dishBranch = a.Code(8, "dish branch");
  w.type = a.Code(9, "withdrawal type");
  w.forecast = RoundDec(a.Number(10, "forecast"), 5);
  w.extra = RoundDec(a.Number(11, "extra"), 5);
  w.returned = RoundDec(a.Number(12, "returned"), 5);
  w.unitValue = RoundDec(a.Number(13, "unit value"), 5);
  w.withdrawn = RoundDec(a.Number(14, "withdrawn"), 5);
  w.program = a.Code(15, "program");
  w.storeRoom = a.Code(16, "store-room");
  w.place = a.Code(17, "stock place");
  w.lot = a.Code(18, "lot");
  w.subLot = a.Code(19, "sub-lot");
  return w;
}

SqlParams KeyOf(const RowWrite& w) {
  return {{"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"NRRETGERAL", w.number}};
}

SqlParams ValuesOf(const RowWrite& w) {
  SqlParams p = KeyOf(w);
  p.insert({{"CDTIPORETI", w.type},
            {"QTPREVISRETI", w.forecast},
            {"QTEXTRARETI", w.extra},
            {"QTDEVOLVRETI", w.returned},
            {"VRUNILANCTO", w.unitValue},
            {"QTRETIRADA", w.withdrawn},
            {"CDALMOXARIFE", w.storeRoom},
            {"CDLOCALESTOQ", w.place},
            {"NRLOTEESTQ", w.lot},
            {"NRSUBLOTE", w.subLot}});
  return p;
}

int64_t UpdateRow(Database& db, std::string_view table, const RowWrite& w, bool withDish) {
  std::string sql = "UPDATE " + std::string(table) +
                    " SET CDTIPORETI = :CDTIPORETI, QTPREVISRETI = :QTPREVISRETI,"
                    " QTEXTRARETI = :QTEXTRARETI, QTDEVOLVRETI = :QTDEVOLVRETI,"
                    " VRUNILANCTO = :VRUNILANCTO, QTRETIRADA = :QTRETIRADA,"
                    " CDALMOXARIFE = :CDALMOXARIFE, CDLOCALESTOQ = :CDLOCALESTOQ,"
                    " NRLOTEESTQ = :NRLOTEESTQ, NRSUBLOTE = :NRSUBLOTE";
  SqlParams params = ValuesOf(w);
  if (withDish) {
    sql +=
        ", CDSERVCPLA = :CDSERVCPLA, CDTIPOPRAT = :CDTIPOPRAT, CDPRATO = :CDPRATO,"
        " CDFILAUXPRAT = :CDFILAUXPRAT";
    params.insert({{"CDSERVCPLA", w.service},
                   {"CDTIPOPRAT", w.dishType},
                   {"CDPRATO", w.dish},
                   {"CDFILAUXPRAT", w.dishBranch}});
  }
  sql += " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL";
  return db.ExecuteCount(sql, params);
}

// The list a new apportionment row joins, with the planning number it takes: that of the
// detail row it is made from, or else that of the product's detail rows.
struct Owner {
  std::string list, consumption, planning;
};

Owner OwnerOf(Database& db, const RowWrite& w) {
  const SqlParams key = KeyOf(w);
  DataPacket found = db.Query(
      "SELECT IDLISTA, IDCONSPLAN, NRCONSPLAN FROM TMPRETGERAL WHERE CDFILIAL = :CDFILIAL"
      " AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL",
      key);
  if (found.RowCount() == 0)
    found = db.Query(
        "SELECT IDLISTA, IDCONSPLAN, NRCONSPLAN FROM TMPRETGERAL WHERE CDFILIAL = :CDFILIAL"
        " AND DTRETIRADA = :DTRETIRADA AND CDPRODUTO = :CDPRODUTO ORDER BY NRRETGERAL",
        {{"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"CDPRODUTO", w.product}});
  if (found.RowCount() == 0)
    throw EServerError("Produto " + w.product + " não faz parte da retirada do dia.");
  return {TextAt(found, 0, "IDLISTA"), TextAt(found, 0, "IDCONSPLAN"),
          TextAt(found, 0, "NRCONSPLAN")};
}

void InsertApportionment(Database& db, const RowWrite& w) {
  if (w.number.empty()) throw EServerError("Número da retirada não informado.");
  const Owner owner = OwnerOf(db, w);
  Columns row = {{"IDLISTA", owner.list},   {"IDCONSPLAN", owner.consumption},
                 {"CDPRODUTO", w.product},  {"CDFILICPLA", w.branch},
                 {"DTCONSPLAN", w.day},     {"NRCONSPLAN", owner.planning},
                 {"CDSERVCPLA", w.service}, {"CDTIPOPRAT", w.dishType},
                 {"CDPRATO", w.dish},       {"CDFILAUXPRAT", w.dishBranch},
                 {"IDRATEIO", "S"}};
  for (const auto& [name, value] : ValuesOf(w)) row.emplace_back(name, value);
  InsertRow(db, kApportionmentTable, row);
}

bool ApportionmentExists(Database& db, const RowWrite& w) {
  return db.Query(
               "SELECT NRRETGERAL FROM TMPRATGERAL WHERE CDFILIAL = :CDFILIAL"
               " AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL",
               KeyOf(w))
             .RowCount() > 0;
}

void RemoveProduct(Database& db, const RowWrite& w) {
  const SqlParams product = {
      {"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"CDPRODUTO", w.product}};
  for (const std::string_view table : {kDetailTable, kApportionmentTable})
    db.Execute("DELETE FROM " + std::string(table) +
                   " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DTRETIRADA"
                   " AND CDPRODUTO = :CDPRODUTO",
               product);
}

// Each screen keeps its own rows: the withdrawal screen's writes reach the detail rows,
// which hold the grid lines as posted, and the apportionment screen's reach the
// apportionment rows, which hold the distribution as confirmed. A detail row handed to
// the apportionment screen comes back under its own number and becomes the apportionment
// row of that number, so a branch without a proposed apportionment keeps what the user
// confirmed, and no distribution changes the line it came from.
void Change(Database& db, const RowWrite& w) {
  if (w.program == kWithdrawalProgram) {
    if (UpdateRow(db, kDetailTable, w, false) == 0)
      throw EServerError("Linha de retirada " + w.number + " não encontrada.");
    return;
  }
  if (UpdateRow(db, kApportionmentTable, w, true) == 0) InsertApportionment(db, w);
}

void Write(Database& db, const RowWrite& w) {
  if (w.operation == "INS") {
    if (ApportionmentExists(db, w))
      throw EServerError("Número de retirada " + w.number + " já utilizado.");
    InsertApportionment(db, w);
  } else if (w.operation == "UPD") {
    Change(db, w);
  } else if (w.operation == "DEL" && w.number.empty()) {
    RemoveProduct(db, w);  // the withdrawal screen deletes a whole grid line
  } else if (w.operation == "DEL") {
    db.Execute(
        "DELETE FROM TMPRATGERAL WHERE CDFILIAL = :CDFILIAL"
        " AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL",
        KeyOf(w));
  } else {
    throw EServerError("Operação " + w.operation + " inválida: use INS, UPD ou DEL.");
  }
}

Variant SetRetGeral(Database& db, Args& args) {
  const RowWrite w = ReadWrite(args);
  if (w.program != kWithdrawalProgram && w.program != kApportionmentProgram)
    throw EServerError("Programa " + w.program + " desconhecido.");
  if (w.branch.empty()) throw EServerError("Filial do planejamento não informada.");
  Transaction transaction(db);
  Write(db, w);
  transaction.Commit();
  return true;
}

Variant GetNrRetGeral(Database& db, Args& args) {
  DataPacket answer = EmptyPacket("cdsNrRetGerMax");
  answer.AddRow({HighestRowNumber(db, args.Code(0, "branch"), args.Day(1, "day"))});
  return answer;
}

}  // namespace

void AddRowMethods(MethodBodies& bodies) {
  bodies["SetRetGeral"] = SetRetGeral;
  bodies["GetNrRetGeral"] = GetNrRetGeral;
}

}  // namespace rg::app
