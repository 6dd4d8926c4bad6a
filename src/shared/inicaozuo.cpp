/*
 * Wraps a settings file in one-shot reads and writes: each call builds an IniFile on the path,
 * touches one key and lets it go. Writes pass through writeOne, which saves once and returns the
 * save's result. ReadIniStrArr compares what it reads with the joined default.
 */
#include "shared/inicaozuo.h"

#include "platform/settings/inifile.h"
#include "shared/my_wenbenculi.h"

using zn::settings::IniFile;

namespace {

// Each write loads the file anew and saves it, so writing several keys reads and saves the file
// once per key.
template <typename Write>
bool writeOne(const QString& file, Write write)
{
    IniFile ini(file);
    write(ini);
    return ini.save();
}

}  // namespace

QString ReadIniString(const QString& key, const QString& section, const QString& file,
                      const QString& def)
{
    return IniFile(file).readString(section, key, def);
}

int ReadIniInteger(const QString& key, const QString& section, const QString& file, int def)
{
    return IniFile(file).readInteger(section, key, def);
}

bool ReadIniBool(const QString& key, const QString& section, const QString& file, bool def)
{
    return IniFile(file).readBool(section, key, def);
}

TStrArr_vk ReadIniStrArr(const QString& key, const QString& section, const QString& file,
                         const TStrArr_vk& def)
{
    return ReadIniStrArr(key, section, IniFile(file), def);
}

TStrArr_vk ReadIniStrArr(const QString& key, const QString& section, const IniFile& ini,
                         const TStrArr_vk& def)
{
    // With default {"a","b"}, a missing key reads "a,b", which equals the joined default, so def
    // is returned as it is. A stored " a, b " is trimmed to "a, b" and split on "," alone, giving
    // "a" and " b".
    const QString joined = def.join(u',');
    const QString read = ini.readString(section, key, joined).trimmed();
    return read == joined ? def : SplitStr(read, QStringLiteral(","));
}

bool WriteIniString(const QString& key, const QString& section, const QString& value,
                    const QString& file)
{
    return writeOne(file, [&](IniFile& ini) { ini.writeString(section, key, value); });
}

bool WriteIniInteger(const QString& key, const QString& section, int value, const QString& file)
{
    return writeOne(file, [&](IniFile& ini) { ini.writeInteger(section, key, value); });
}

bool WriteIniBool(const QString& key, const QString& section, bool value, const QString& file)
{
    return writeOne(file, [&](IniFile& ini) { ini.writeBool(section, key, value); });
}
