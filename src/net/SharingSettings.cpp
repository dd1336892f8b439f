#include "net/SharingSettings.h"

#include "platform/Errors.h"
#include "settings/SettingsStore.h"

#include <QTcpServer>

QString dottedAddress(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

bool isSpecificAddress(const QHostAddress& address)
{
    return !address.isNull() && address != QHostAddress(QHostAddress::AnyIPv4) &&
           address != QHostAddress(QHostAddress::Any) &&
           address != QHostAddress(QHostAddress::AnyIPv6);
}

quint16 portFromText(const QString& text, const QString& what)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw EConvertError(
            QStringLiteral("'%1' is not a port number (1 to 65535) for %2").arg(text, what));
    return static_cast<quint16>(port);
}

QHostAddress addressFromText(const QString& text, const QString& what)
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()))
        throw EConvertError(QStringLiteral("'%1' is not an IP address for %2").arg(text, what));
    return address;
}

QHostAddress sharingAddressFromText(const QString& text)
{
    const QString typed = text.trimmed();
    QHostAddress address;
    // The protocol names every computer by its dotted IPv4 address.
    if (!address.setAddress(typed) || address.protocol() != QAbstractSocket::IPv4Protocol)
        throw EConvertError(QStringLiteral("'%1' is not an IPv4 address. The sharing address is "
                                           "all interfaces or one address of this computer, "
                                           "such as 192.168.1.5.")
                                .arg(typed));
    if (!isSpecificAddress(address))
        return address;
    // Found out now rather than at the first search, when the servers could not listen.
    QTcpServer probe;
    if (!probe.listen(address, 0))
        throw EConvertError(QStringLiteral("The sharing servers cannot listen on %1: %2. Choose "
                                           "an address of this computer, or all interfaces.")
                                .arg(typed, probe.errorString()));
    return address;
}

SharingSettings SharingSettings::from(const SettingsStore& store)
{
    const auto port = [&store](const char* name) {
        return portFromText(store.text(QLatin1String(name)), QLatin1String(name));
    };
    SharingSettings settings;
    settings.centralServer = store.text(QLatin1String(SettingsStore::CentralServer)).trimmed();
    settings.address = addressFromText(store.text(QLatin1String(SettingsStore::SharingAddress)),
                                       QLatin1String(SettingsStore::SharingAddress));
    settings.personalPort = port(SettingsStore::PersonalServerPort);
    settings.resultPort = port(SettingsStore::ResultPort);
    settings.streamPort = port(SettingsStore::StreamPort);
    settings.infoPort = port(SettingsStore::InfoPort);
    settings.centralPort = port(SettingsStore::CentralServerPort);
    settings.centralResultPort = port(SettingsStore::CentralResultPort);
    return settings;
}
