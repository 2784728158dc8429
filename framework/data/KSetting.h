#pragma once
// The settings file "Setting" in the data folder: keys and texts kept in the order added,
// stored as <Setting><Item Key=".." Value=".."/>...</Setting>. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "game_model/DataValue.h"

class KSetting {
public:
    static inline const std::string s_setting_file_name = "Setting";

    // Loads the file once per process. False, with a log line, when the file is broken; the
    // entries read before the fault stay. A missing file is not an error.
    static bool Initialize();
    // A copy of the stored text, or the empty text when the key is absent.
    static game_model::DataValue Get(const std::string& key);
    static void Set(const std::string& key, const game_model::DataValue& value);
    static void Remove(const std::string& key);
    // Empties the map only; the file stays as it is.
    static void Clear();
    // Writes the whole map over the file; false, with a log line, when it cannot be written.
    static bool Save();

    static std::string FilePath();
    static const std::vector<std::pair<std::string, game_model::DataValue>>& Entries() {
        return mSettings;
    }
    // Forgets the map and the loaded flag, as at process start.
    static void Reset();

private:
    static inline std::vector<std::pair<std::string, game_model::DataValue>> mSettings;
    static inline bool mIsInitialize = false;
};
