#pragma once

#include <QString>

#include "shared/my_wenbenculi.h"

namespace zn::settings {
class IniFile;
}

// Each call opens the file, does one read or write and closes it. A missing file, section or
// key reads as the default. The writes return false when the file cannot be saved.
QString ReadIniString(const QString& key, const QString& section, const QString& file,
                      const QString& def);
int ReadIniInteger(const QString& key, const QString& section, const QString& file, int def);
bool ReadIniBool(const QString& key, const QString& section, const QString& file, bool def);
// The default joined with "," is the default text; only a different (trimmed) text is split.
TStrArr_vk ReadIniStrArr(const QString& key, const QString& section, const QString& file,
                         const TStrArr_vk& def);
// The same rule on a file already open, for readers of many keys (layout files).
TStrArr_vk ReadIniStrArr(const QString& key, const QString& section,
                         const zn::settings::IniFile& ini, const TStrArr_vk& def);

bool WriteIniString(const QString& key, const QString& section, const QString& value,
                    const QString& file);
bool WriteIniInteger(const QString& key, const QString& section, int value, const QString& file);
bool WriteIniBool(const QString& key, const QString& section, bool value, const QString& file);
