/*
 * Keeps a UTF-8 copy beside the message so that what() can return a pointer valid for the
 * exception's life.
 */
#include "platform/core/Exception.h"

#include <utility>

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

EDatabaseError::EDatabaseError(QString message, QString nativeCode)
    : Exception(std::move(message)), m_nativeCode(std::move(nativeCode))
{
}
