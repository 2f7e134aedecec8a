// Loading documents into the launcher's model and keeping what they give the process in the
// launcher state: the application layer's side of the model's loaders.
#pragma once

#include <QString>

namespace qor {

class IPublicAddress;
class LauncherState;
class TServerInfo;

// The edition information into the model; its sub-edition id and small logo into the state.
// Raises ModelLoadError like TServerInfo::LoadModInfoFromJSONString.
void loadEdition(LauncherState& state, TServerInfo& info, const QString& text);

// A server list into the model, the launcher's LoadServerListFromJSONString:
// parses it, keeps its whitelist and "custom" values in the state (also those read before a
// failure), runs the whitelist check when a server in state 5 is listed (asking
// `publicAddress` once; none means the address is unknown) and appends the rows. Raises
// ModelLoadError like TServerInfo::parseServerList; no row is appended then. An empty text
// changes nothing.
void loadServerList(LauncherState& state, TServerInfo& info, const QString& text,
                    IPublicAddress* publicAddress);

} // namespace qor
