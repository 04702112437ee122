// Why a packet whose reduced text and rows all decode is one the whole reader takes,
// with the same value. Between the rows the scan found there is only white space and
// one comma outside any string, and before and after them the rows array's brackets;
// every row parses alone, so the rows array is valid JSON. A valid array leaves the
// scan outside any string and at the depth where it entered, so the scan reads the text
// around the rows the same whether they are there or not, and on the reduced text,
// which parses, it agrees with the parser: the `packet` and `rows` it took are the
// members the reader takes, and the rows array stands empty where the rows stood. So
// the whole text is valid JSON. The reduced text decoding tells that the value is one
// object with the one member `packet`, that the packet has its fields, one `rows` (a
// second one, even written with escapes, is "given twice") and nothing else the reader
// refuses. The whole reader then meets the same events with the rows' inside the rows
// array, and a row's events touch nothing but the rows: the row's values, its index,
// its width checked against the fields, its depth. A slice's reader starts where the
// whole reader stands at its first row, with the fields, the index and the depth, and
// is fed the rows' events in order inside the array's own, so it decodes each row as
// that reader would; it checks each width at once, where the whole reader checks rows
// that came before the fields only at the packet's end, against the same fields. A
// fault anywhere sends the text back whole, so the order in which the whole reader
// meets faults never has to be repeated here.
#include "platform/PacketSlices.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/JsonElementSpans.h"
#include "platform/JsonEvents.h"
#include "platform/Slices.h"
#include "platform/TypedJsonReader.h"

namespace rg {
namespace {

using Spans = std::vector<std::string_view>;
using Rows = std::vector<Row>;

// The rows from `first` to before `end`, as the text between them in the packet.
std::string_view RowsText(const Spans& rows, size_t first, size_t end) {
  const char* begin = rows[first].data();
  return {begin, static_cast<size_t>(rows[end - 1].data() + rows[end - 1].size() - begin)};
}

// The packet with an empty rows array; nothing when it is not one the reader takes.
std::optional<DataPacket> DecodeWithoutRows(std::string_view text, const Spans& rows,
                                            const std::string& path, int depth) {
  try {
    const std::string reduced = WithSpansReplaced(text, {RowsText(rows, 0, rows.size())}, "");
    TypedJsonReader reader(path, depth);
    if (!ReadJsonEvents(reduced, reader) || reader.Failed()) return std::nullopt;
    Variant value = reader.Take();
    if (!value.IsPacket() || value.AsPacket().RowCount() != 0) return std::nullopt;
    return value.ReleasePacket();
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// Each row parsed alone, inside the array's own events: the slice's text is never
// copied, which for a day's two packets would be 52 MB more at the peak.
std::optional<Rows> DecodeSlice(const Spans& rows, size_t first, size_t end,
                                const DataPacket& packet, const std::string& path, int depth) {
  try {
    TypedJsonReader reader = TypedJsonReader::OfPacketRows(path, depth, packet.Fields(), first);
    reader.StartArray();
    for (size_t r = first; r < end; ++r) {
      if (rows[r].starts_with(kByteOrderMark)) return std::nullopt;
      if (!ReadJsonEvents(rows[r], reader) || reader.Failed()) return std::nullopt;
    }
    reader.EndArray();
    std::optional<Rows> decoded = reader.TakeRows();
    if (!decoded || decoded->size() != end - first) return std::nullopt;
    return decoded;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace

RowSlicing DefaultRowSlicing() {
  return {8192, MostSlices()};
}

std::optional<Variant> DecodePacketInSlices(std::string_view text, const std::string& path,
                                            int depth, RowSlicing slicing) {
  const std::optional<Spans> rows = ElementsOfArrayAt(text, {"packet", "rows"});
  if (!rows || slicing.minRows == 0) return std::nullopt;
  const size_t slices = std::min(slicing.maxSlices, rows->size() / slicing.minRows);
  if (slices < 2) return std::nullopt;
  std::optional<DataPacket> packet = DecodeWithoutRows(text, *rows, path, depth);
  if (!packet) return std::nullopt;
  const auto start = [&](size_t k) { return rows->size() * k / slices; };
  std::vector<std::optional<Rows>> decoded = RunSlices(slices, [&](size_t k) {
    return DecodeSlice(*rows, start(k), start(k + 1), *packet, path, depth);
  });
  if (!std::ranges::all_of(decoded, [](const auto& slice) { return slice.has_value(); }))
    return std::nullopt;
  Rows& all = packet->MutableRows();
  all.reserve(rows->size());
  for (std::optional<Rows>& slice : decoded)
    all.insert(all.end(), std::make_move_iterator(slice->begin()),
               std::make_move_iterator(slice->end()));
  return Variant(std::move(*packet));
}

}  // namespace rg
