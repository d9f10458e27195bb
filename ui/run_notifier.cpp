/*
 * Sends each notice as an asynchronous D-Bus call and settles between service and tray only when
 * the reply arrives. An accepted notice's id is stored with its record path in m_shown, where the
 * click and close signals look it up. A disconnected bus or an error reply leads to the tray icon,
 * which remembers only the latest record.
 */
#include "run_notifier.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>

namespace tessik {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMillis = 3000;

}  // namespace

CRunNotifier::CRunNotifier(QObject* parent) : QObject(parent), m_bus(QDBusConnection::sessionBus()) {
    SetBus(m_bus);
}

void CRunNotifier::SetBus(const QDBusConnection& bus) {
    // Ids are unique only within one notification server, so the old bus is detached and the map
    // cleared; otherwise id 5 from the old server could open the record of the new server's 5.
    if (m_bus.isConnected()) {
        m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                         SLOT(OnActionInvoked(uint, QString)));
        m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                         SLOT(OnClosed(uint, uint)));
    }
    m_bus = bus;
    m_shown.clear();
    if (!m_bus.isConnected()) return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
}

void CRunNotifier::Show(const QString& title, const QString& body, const std::string& recordPath) {
    if (!m_bus.isConnected()) {
        ShowInTray(title, body, recordPath);
        return;
    }
    // The arguments must match Notify's D-Bus signature, hence the explicit types: uint 0 replaces
    // no earlier notice, int -1 leaves the expiry to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QStringList actions;
    // "default" is the action of a click on the notice itself.
    if (!recordPath.empty()) actions << QStringLiteral("default") << tr("Show report");
    // A server may read the body as markup: a folder's name stays text.
    call << QStringLiteral("Tessik") << uint(0) << QStringLiteral("tessik") << title << body.toHtmlEscaped()
         << actions << QVariantMap() << int(-1);
    // Returns at once; without a reply within 3000 ms the watcher finishes with an error.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMillis), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, title, body, recordPath](QDBusPendingCallWatcher*) {
                // The watcher is still emitting its signal here, so its deletion waits for the
                // event loop.
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    // No service answers: the notification area instead.
                    ShowInTray(title, body, recordPath);
                    return;
                }
                m_way = Way::Service;
                m_shown[reply.value()] = recordPath;
            });
}

void CRunNotifier::ShowInTray(const QString& title, const QString& body, const std::string& recordPath) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_way = Way::None;
        return;
    }
    if (m_tray == nullptr) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        // Connected once, with the icon; the record is read at click time, so later messages need
        // no new connection.
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
            if (m_fnOpen && !m_strTrayRecord.empty()) m_fnOpen(m_strTrayRecord);
        });
    }
    m_strTrayRecord = recordPath;
    m_tray->show();
    m_tray->showMessage(title, body, QSystemTrayIcon::Information);
    m_way = Way::Tray;
}

void CRunNotifier::OnActionInvoked(uint id, const QString& action) {
    const auto found = m_shown.find(id);
    if (found == m_shown.end()) return;  // another program's notice
    // A copy, because m_fnOpen may run an event loop in which OnClosed erases this entry.
    const std::string record = found->second;
    // The notice itself ("default") or its "Show report" button.
    (void)action;
    if (m_fnOpen && !record.empty()) m_fnOpen(record);
}

// Closings of other programs' notices arrive too; erasing an unknown id does nothing.
void CRunNotifier::OnClosed(uint id, uint) { m_shown.erase(id); }

}  // namespace tessik
