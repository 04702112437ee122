#pragma once
// The bodies of the remote methods, by name, one group per file. The application server
// binds them to the list of remote methods the client also reads.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "appserver/modules/Args.h"
#include "appserver/rpc/RpcRegistry.h"
#include "sql/Database.h"

namespace rg::app {

// A body reads and writes its arguments through Args (by-reference positions go back to
// the caller) and answers the result; it raises rg::Exception to answer a fault.
using MethodBody = std::function<RpcResult(Database&, Args&)>;
using MethodBodies = std::map<std::string, MethodBody>;

void AddOpeningMethods(MethodBodies& bodies);     // MontaPrevReti, GetRetGeral, parameters
void AddStockMethods(MethodBodies& bodies);       // stock control, positions, availability
void AddRowMethods(MethodBodies& bodies);         // SetRetGeral, GetNrRetGeral
void AddGenerationMethods(MethodBodies& bodies);  // Vd_RetGeral, Ins_Reti, Ins_Reti_Rat
void AddCleanupMethods(MethodBodies& bodies);     // ProDelConsPlan, ProDelLista
void AddLookupMethods(MethodBodies& bodies);      // services, dish types, dishes

}  // namespace rg::app
