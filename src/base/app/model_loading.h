// Loading documents into the launcher's model and keeping what they give the process in the
// launcher state: the application layer's side of the model's loaders.
#pragma once

#include <QString>

#include <functional>

namespace qor {

class IPublicAddress;
class LauncherState;
class TServerInfo;
class Whitelist;
struct ServerListExtras;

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

// The same without a launcher state (the headless checks): the list's whitelist goes into
// `whitelist`, `keep` takes the list's other values, also those read before a failure.
void loadServerList(TServerInfo& info, Whitelist& whitelist, const QString& text,
                    IPublicAddress* publicAddress,
                    const std::function<void(const ServerListExtras&)>& keep = {});

} // namespace qor
