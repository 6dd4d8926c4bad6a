/*
 * Checks the form of a dotted address and resolves a host name to its first IPv4 address.
 */
#include "shared/my_net.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QStringList>

#include "platform/settings/inifile.h"

bool IsIpAddress(const QString& text)
{
    // Splitting on dots must give exactly four parts; "1.2.3" or "1.2.3.4.5" fails here.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        // The integer rule of the settings lookup, as the address check has always used it.
        if (zn::settings::IniFile::parseInteger(part).value_or(-1) == -1)
            return false;
    }
    return true;
}

QString ResolveHostIp(const QString& host)
{
    if (host.trimmed().isEmpty())
        return {};
    // QHostInfo::fromName blocks the calling thread. A host with only IPv6 addresses gives empty
    // text.
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        return {};
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}
