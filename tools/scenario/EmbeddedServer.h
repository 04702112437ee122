#pragma once
// `"server": {"embedded": "demo"}`: the project's own application server linked into
// the runner over a fresh copy of its demo database.
namespace rg::scenario {

// FIXME: wire the in-process application server here once it is built; until then a
// scenario that asks for it is refused as malformed (MalformedScenario at
// $.server.embedded), so it is reported rather than run against the wrong server.
[[noreturn]] void RefuseEmbeddedServer();

}  // namespace rg::scenario
