/*
 * Builds a DevScanner whose socket address, network entries and serial candidates are all supplied
 * here or by the caller, then hands it to the facade.
 */
#include "uimain_loopbackscanner.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>

#include "document/facade/editobjectview.h"
#include "link/devscanner.h"

DevScanner* useLoopbackScanner(EditObjectView* facade, std::function<QStringList()> ports, quint16 discoveryPort)
{
    auto* scanner = new DevScanner(facade->getSerialControl(), nullptr, QHostAddress::LocalHost, 0);
    scanner->setEntryProvider([] {
        // Any non-loopback address whose broadcast is the loopback one.
        QNetworkAddressEntry e;
        e.setIp(QHostAddress(QStringLiteral("10.0.0.5")));
        e.setPrefixLength(8);
        e.setBroadcast(QHostAddress::LocalHost);
        return QList<QNetworkAddressEntry>{e};
    });
    // Zero leaves the scanner's own target port in place.
    if (discoveryPort != 0)
        scanner->setTargetPort(discoveryPort);
    scanner->setPortProvider(std::move(ports));
    // Handed over only once both providers are set.
    facade->setDevScanner(scanner);
    return scanner;
}
