// What the retrieval hands on to the layer that wires it: the loads that keep values of the
// process, the settings steps and the fresh read of the configuration record.
#pragma once

#include "datfile/executable_structure.h"

#include <QString>

namespace qor {

class TServerInfo;

class IRetrievalHost {
public:
    // The configuration record read afresh from the .dat file.
    virtual ExecutableStructure ReadExeInfo() = 0;
    // The edition information into the model, keeping what it gives the process. Raises
    // ModelLoadError like TServerInfo::LoadModInfoFromJSONString.
    virtual void loadEdition(TServerInfo& info, const QString& text) = 0;
    // The server list handler, on the window thread: loads the list into the model, hands the
    // model's display defaults to the game settings, re-reads the settings file and refills the
    // browser. Raises ModelLoadError when the list does not load.
    virtual void ApplyServerDefaults(const QString& text) = 0;
    // Re-reads the settings file.
    virtual void LoadSettings() = 0;

protected:
    ~IRetrievalHost() = default;
};

} // namespace qor
