#pragma once
// The desktop notice at the end of a run: through the freedesktop
// notification service on the session bus, with a "Show report" action;
// where no service answers, a message from an icon in the notification
// area (QSystemTrayIcon); where there is neither, none. Clicked, the notice
// calls m_fnOpen with the record it names.
//
// Threads: GUI thread only.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QSystemTrayIcon;

namespace tessik {

class CRunNotifier : public QObject {
    Q_OBJECT
public:
    explicit CRunNotifier(QObject* parent = nullptr);
    // The bus the notices go to (a test's own); the session bus by default.
    void SetBus(const QDBusConnection& bus);

    void Show(const QString& title, const QString& body, const std::string& recordPath);

    // How the last notice went out, for the tests.
    enum class Way { NotYet, Service, Tray, None };
    Way LastWay() const { return m_way; }

    std::function<void(const std::string&)> m_fnOpen;

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void ShowInTray(const QString& title, const QString& body, const std::string& recordPath);

    QDBusConnection m_bus;
    std::map<uint, std::string> m_shown;  // the service's notices still open, by id
    QSystemTrayIcon* m_tray = nullptr;
    std::string m_strTrayRecord;
    Way m_way = Way::NotYet;
};

}  // namespace tessik
