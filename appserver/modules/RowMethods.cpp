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

// An apportionment row joins the list (and planning number) of its product's detail rows.
DataPacket OwnerOf(Database& db, const RowWrite& w) {
  const DataPacket owner = db.Query(
      "SELECT IDLISTA, IDCONSPLAN, NRCONSPLAN FROM TMPRETGERAL WHERE CDFILIAL = :CDFILIAL"
      " AND DTRETIRADA = :DTRETIRADA AND CDPRODUTO = :CDPRODUTO ORDER BY NRRETGERAL",
      {{"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"CDPRODUTO", w.product}});
  if (owner.RowCount() == 0)
    throw EServerError("Produto " + w.product + " não faz parte da retirada do dia.");
  return owner;
}

void InsertApportionment(Database& db, const RowWrite& w) {
  if (w.number.empty()) throw EServerError("Número da retirada não informado.");
  const DataPacket owner = OwnerOf(db, w);
  Columns row = {{"IDLISTA", TextAt(owner, 0, "IDLISTA")},
                 {"IDCONSPLAN", TextAt(owner, 0, "IDCONSPLAN")},
                 {"CDPRODUTO", w.product},
                 {"CDFILICPLA", w.branch},
                 {"DTCONSPLAN", w.day},
                 {"NRCONSPLAN", TextAt(owner, 0, "NRCONSPLAN")},
                 {"CDSERVCPLA", w.service},
                 {"CDTIPOPRAT", w.dishType},
                 {"CDPRATO", w.dish},
                 {"CDFILAUXPRAT", w.dishBranch},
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

// A number names one position of the day, kept as a detail row, an apportionment row or
// both; a change reaches it wherever it is kept. A number neither knows, which only the
// apportionment screen sends, becomes a new apportionment row.
void Change(Database& db, const RowWrite& w) {
  const int64_t changed =
      UpdateRow(db, kDetailTable, w, false) + UpdateRow(db, kApportionmentTable, w, true);
  if (changed > 0) return;
  if (w.program != "DIH08002")
    throw EServerError("Linha de retirada " + w.number + " não encontrada.");
  InsertApportionment(db, w);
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
  if (w.program != "DIH08000" && w.program != "DIH08002")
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
