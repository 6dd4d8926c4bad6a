#pragma once

#include <QString>

#include "platform/db/connection.h"

namespace zn::load {

// The operator every simulated client logs in as: the default employee of a new account set,
// who has every permission and an empty password.
QString operatorName();

// The account set the load tool fills and measures: folder dataDir/<folder>, registered in
// main.mdb as "压测" (the folder's name is added for any folder but "load").
class LoadAccount {
public:
    static constexpr const char* kDefaultFolder = "load";

    LoadAccount(const QString& dataDir, const QString& folder);

    const QString& folder() const { return m_folder; }
    QString databasePath() const;
    // The server's log in the data folder.
    QString logFile() const;
    bool exists() const;
    // Makes the data folder, the account set, its operator and basic data where missing.
    // Throws std::runtime_error (zn::db::DbError included).
    void ensure() const;
    // The account set again as a fresh copy of the template.
    void recreate() const;
    zn::db::Connection attach() const;

private:
    void copyTemplate() const;
    void registerInMaster() const;
    void addBasicData() const;

    QString m_dataDir;
    QString m_folder;
};

}  // namespace zn::load
