/*
 * Uses a listening abstract-namespace local socket name as a machine-wide single-instance lock.
 */
#include "platform/SingleInstance.h"

SingleInstance::SingleInstance(QString name) : m_name(std::move(name))
{
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
}

bool SingleInstance::acquire()
{
    return m_server.isListening() || m_server.listen(m_name);
}
