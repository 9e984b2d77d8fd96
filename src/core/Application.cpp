#include "core/Application.h"

#include "core/Failure.h"

VeltranoApplication::VeltranoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool VeltranoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportFailure(error);
        return true;
    }
}
