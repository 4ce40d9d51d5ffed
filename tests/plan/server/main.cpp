// A plan server on this computer for trying the plan flow without the real
// one: every run moves through its stages and ends with a plan made from the
// summary it was sent.
#include "PlanServer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quint16 port = 8787;
    const QStringList arguments = app.arguments();
    const qsizetype portAt = arguments.indexOf(QStringLiteral("--port"));
    if (portAt >= 0 && portAt + 1 < arguments.size()) {
        bool ok = false;
        port = static_cast<quint16>(arguments[portAt + 1].toUShort(&ok));
        if (!ok) {
            QTextStream(stderr) << "plan-server: the port must be a number from 0 to 65535\n";
            return 2;
        }
    }
    qm::test::PlanServer server(qm::test::PlanServer::Mode::Demo);
    if (!server.listen(port)) {
        QTextStream(stderr) << "plan-server: can't listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QTextStream(stdout) << "Plan server at " << server.baseURL().toString() << Qt::endl;
    return app.exec();
}
