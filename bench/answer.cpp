// Opening a large day on the client: the text of a MontaPrevReti answer of 100,000
// detail and as many apportionment rows (2,000 products of 50 rows each), decoded into
// the values and loaded into the screen's record sets, against the floor of parsing the
// same text into a JSON tree in the same process. The peak memory of each way is
// measured in a fresh process of this program, whose heap owes nothing to building the
// text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "layouts/Layout.h"
#include "platform/DataSet.h"
#include "platform/JsonElementSpans.h"
#include "platform/JsonEvents.h"
#include "platform/TypedJsonValue.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/RpcRequestDecode.h"
#include "tests/unit/support/IgnoredJsonEvents.h"
#include "tests/unit/support/ProcessStatus.h"

namespace rg {
namespace {

constexpr size_t kProducts = 2000;
constexpr size_t kRowsPerProduct = 50;
constexpr int64_t kCallId = 1;

const char* const kNames[] = {"ARROZ TIPO 1 PACOTE 5 KG",
                              "FEIJÃO CARIOCA",
                              "CARNE BOVINA PATINHO",
                              "PEITO DE FRANGO",
                              "ALMOÇO",
                              "JANTAR",
                              "PRINCIPAL",
                              "GUARNIÇÃO",
                              "BIFE ACEBOLADO",
                              "FRANGO GRELHADO",
                              "RETIRADA PADRÃO"};

bool IsLocation(const std::string& name) {
  return name == "CDALMOXARIFE" || name == "CDLOCALESTOQ" || name == "NRLOTEESTQ" ||
         name == "NRSUBLOTE";
}

// A value of the kind the server sends in that field: codes fill their field, names
// are the demo day's, stock locations are empty.
Variant ValueOf(const FieldDef& field, size_t row, size_t column) {
  switch (field.type) {
    case FieldType::Float:
      return static_cast<double>(row % 1000) * 0.125 + static_cast<double>(column);
    case FieldType::Integer:
      return static_cast<int64_t>(row);
    case FieldType::Boolean:
      return row % 2 == 0;
    case FieldType::DateTime:
      return EncodeDate(2026, 12, 18);
    default:
      break;
  }
  if (IsLocation(field.name)) return "";
  if (field.name.rfind("NM", 0) == 0) return kNames[(row / kRowsPerProduct + column) % 11];
  const std::string digits = std::to_string(1000000000 + row * 7 + column);
  return digits.substr(digits.size() - std::min<size_t>(field.size, 9));
}

Variant LayoutPacket(std::string_view layout, size_t rows) {
  DataPacket packet(FieldDefsOf(*FindLayout(layout)));
  packet.Reserve(rows);
  for (size_t r = 0; r < rows; ++r) {
    Row row;
    for (size_t c = 0; c < packet.Fields().size(); ++c)
      row.push_back(ValueOf(packet.Fields()[c], r, c));
    packet.AddRow(std::move(row));
  }
  return packet;
}

std::string MakeAnswerText() {
  const size_t rows = kProducts * kRowsPerProduct;
  RemoteReply reply{
      VarArrayOf({LayoutPacket("cdsRetGeral", rows), LayoutPacket("cdsRetGeralAgrup", kProducts),
                  "", LayoutPacket("cdsTipoReti", 5), LayoutPacket("cdsParametro", 1),
                  LayoutPacket("cdsRateioGeral", rows)}),
      {{1, Variant("0001")},
       {2, Variant("L000123")},
       {3, Variant(EncodeDate(2026, 12, 18))},
       {5, Variant(4)},
       {8, Variant("C000045")}}};
  return EncodeReply(std::to_string(kCallId), reply);
}

const std::string& AnswerText() {
  static const std::string text = MakeAnswerText();
  return text;
}

// The screen's record sets that take the answer's packets, by element.
struct DaySets {
  TDataSet sets[5] = {TDataSet("cdsRetGeral"), TDataSet("cdsRetGeralAgrup"),
                      TDataSet("cdsTipoReti"), TDataSet("cdsParametro"),
                      TDataSet("cdsRateioGeral")};
  DaySets() {
    for (TDataSet& set : sets) ApplyLayout(set);
  }
  // As the screen does, handing each packet over once it has no other use.
  void Load(Variant answer) {
    constexpr size_t kElements[] = {0, 1, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i) sets[i].SetData(answer.ReleaseElement(kElements[i]));
  }
  // As the screen did, copying each packet out of the answer it keeps.
  void Copy(const Variant& answer) {
    constexpr size_t kElements[] = {0, 1, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i) sets[i].SetData(answer[kElements[i]]);
  }
};

// The client before: the whole reply parsed into a tree, then the tree decoded.
Variant DecodeThroughTree(const std::string& text) {
  const nlohmann::json tree = nlohmann::json::parse(text);
  return FromTypedJson(tree.at("result"), "$.result");
}

Variant DecodeStreaming(const std::string& text) {
  return DecodeReply(text, kCallId, "MontaPrevReti").result;
}

void BM_ParseTreeBaseline(benchmark::State& state) {
  const std::string& text = AnswerText();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTreeBaseline)->Unit(benchmark::kMillisecond);

void BM_DecodeThroughTree(benchmark::State& state) {
  const std::string& text = AnswerText();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeThroughTree(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeThroughTree)->Unit(benchmark::kMillisecond);

// The floor of the streaming decode: the same text through the parser, its events fed
// to a reader that does nothing with them.
void BM_ParseEventsOnly(benchmark::State& state) {
  const std::string& text = AnswerText();
  IgnoredJsonEvents events;
  for (auto _ : state) benchmark::DoNotOptimize(ReadJsonEvents(text, events));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseEventsOnly)->Unit(benchmark::kMillisecond);

// What the decode spends before it can hand the result's elements to threads of their
// own: finding where each one starts and ends.
void BM_ScanResultElements(benchmark::State& state) {
  const std::string& text = AnswerText();
  for (auto _ : state) benchmark::DoNotOptimize(ElementsOfMemberArray(text, "result"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanResultElements)->Unit(benchmark::kMillisecond);

void BM_DecodeStreaming(benchmark::State& state) {
  const std::string& text = AnswerText();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeStreaming(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeStreaming)->Unit(benchmark::kMillisecond);

// What each packet's decode spends before it can hand its rows to threads of their own.
void BM_ScanPacketRows(benchmark::State& state) {
  const std::string& text = AnswerText();
  const std::string_view packet = ElementsOfMemberArray(text, "result")->front();
  for (auto _ : state) benchmark::DoNotOptimize(ElementsOfArrayAt(packet, {"packet", "rows"}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_ScanPacketRows)->Unit(benchmark::kMillisecond);

// The server's side of a generation: a request whose one param is the day's packet.
const std::string& GenerationRequestText() {
  static const std::string text = EncodeRequest(kCallId, "PLA08000.rdmRetGeral", "GravaRetirada",
                                                {{DecodeStreaming(AnswerText())[0]}});
  return text;
}

void BM_DecodeRequestInOrder(benchmark::State& state) {
  const std::string& text = GenerationRequestText();
  for (auto _ : state) benchmark::DoNotOptimize(request_decode::DecodeInOrder(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeRequestInOrder)->Unit(benchmark::kMillisecond);

void BM_DecodeRequest(benchmark::State& state) {
  const std::string& text = GenerationRequestText();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeRequest(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeRequest)->Unit(benchmark::kMillisecond);

void BM_DecodeAndLoad(benchmark::State& state) {
  const std::string& text = AnswerText();
  for (auto _ : state) {
    DaySets day;
    day.Load(DecodeStreaming(text));
    benchmark::DoNotOptimize(day.sets[0].RecordCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeAndLoad)->Unit(benchmark::kMillisecond);

// The load alone: the answer decoded outside the timing, then handed to the sets.
void BM_LoadDecoded(benchmark::State& state) {
  const std::string& text = AnswerText();
  for (auto _ : state) {
    state.PauseTiming();
    Variant answer = DecodeStreaming(text);
    auto day = std::make_unique<DaySets>();
    state.ResumeTiming();
    day->Load(std::move(answer));
    benchmark::DoNotOptimize(day->sets[0].RecordCount());
    state.PauseTiming();
    day.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadDecoded)->Unit(benchmark::kMillisecond);

constexpr const char* kPeakWay = "RETGERAL_BENCH_PEAK_WAY";
constexpr const char* kPeakText = "RETGERAL_BENCH_PEAK_TEXT";

// In the fresh process: reads the answer's text, then decodes and loads it the named
// way, and prints the peak resident memory in kilobytes, whole and above the start.
int MeasurePeak(const std::string& way, const std::string& textFile) {
  std::ifstream in(textFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long start = StatusKilobytes("VmRSS");
  {
    DaySets day;
    if (way == "tree")
      day.Copy(DecodeThroughTree(text));
    else
      day.Load(DecodeStreaming(text));
  }
  const long peak = StatusKilobytes("VmHWM");
  std::printf("%ld %ld\n", peak, peak - start);
  return 0;
}

void BM_PeakMemory(benchmark::State& state, const char* way) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("retgeral-bench-answer-" + std::to_string(getpid()) + ".json"))
                               .string();
  std::ofstream(file, std::ios::binary) << AnswerText();
  const std::string command = std::string(kPeakWay) + "=" + way + " " + kPeakText + "=" + file +
                              " /proc/" + std::to_string(getpid()) + "/exe";
  for (auto _ : state) {
    long peak = -1, above = -1;
    if (FILE* child = popen(command.c_str(), "r")) {
      if (std::fscanf(child, "%ld %ld", &peak, &above) != 2) peak = above = -1;
      pclose(child);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
    state.counters["above_text_MB"] = static_cast<double>(above) / 1024;
    state.counters["answer_MB"] = static_cast<double>(AnswerText().size()) / (1024 * 1024);
  }
  std::remove(file.c_str());
}
BENCHMARK_CAPTURE(BM_PeakMemory, ThroughTreeCopied, "tree")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, StreamingHandedOver, "stream")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rg

int main(int argc, char** argv) {
  if (const char* way = std::getenv(rg::kPeakWay))
    return rg::MeasurePeak(way, std::getenv(rg::kPeakText) ? std::getenv(rg::kPeakText) : "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
