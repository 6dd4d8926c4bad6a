/*
 * Admits connections under three caps and keeps the counts that each ConnectionSlot hands back.
 * Every count changes under the one mutex. An admitted place counts as open, as pre-login and
 * against its address until its slot calls loggedIn() and release().
 */
#include "platform/rpc/connectiontally.h"

namespace zn::rpc {

std::optional<ConnectionSlot> ConnectionTally::admit(const QString& address, const Caps& caps,
                                                     Refusal& why)
{
    std::lock_guard lock(m_mutex);
    // The first cap reached is the reason given. With every total place open, Total is reported
    // even if the address is also full. An address not yet in the hash counts as 0.
    if (m_open >= caps.total)
        why = Refusal::Total;
    else if (m_perAddress.value(address) >= caps.perAddress)
        why = Refusal::PerAddress;
    else if (m_preLogin >= caps.preLogin)
        why = Refusal::PreLogin;
    else
        why = Refusal::None;
    if (why != Refusal::None)
        return std::nullopt;
    ++m_open;
    ++m_preLogin;
    ++m_perAddress[address];
    return ConnectionSlot(*this, address);
}

int ConnectionTally::open() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

int ConnectionTally::preLogin() const
{
    std::lock_guard lock(m_mutex);
    return m_preLogin;
}

void ConnectionTally::loggedIn()
{
    std::lock_guard lock(m_mutex);
    --m_preLogin;
}

void ConnectionTally::release(const QString& address, bool preLogin)
{
    std::lock_guard lock(m_mutex);
    --m_open;
    if (preLogin)
        --m_preLogin;
    const auto it = m_perAddress.find(address);
    // An address's entry is erased once its count falls to zero, so the hash holds only addresses
    // with open places.
    if (it != m_perAddress.end() && --it.value() <= 0)
        m_perAddress.erase(it);
}

// The moved-from slot is left with a null tally, so its destructor gives nothing back.
ConnectionSlot::ConnectionSlot(ConnectionSlot&& other) noexcept
    : m_tally(std::exchange(other.m_tally, nullptr)),
      m_address(std::move(other.m_address)),
      m_preLogin(other.m_preLogin)
{
}

void ConnectionSlot::markLoggedIn()
{
    if (m_tally && m_preLogin) {
        m_tally->loggedIn();
        m_preLogin = false;
    }
}

void ConnectionSlot::release()
{
    if (m_tally)
        std::exchange(m_tally, nullptr)->release(m_address, m_preLogin);
}

}  // namespace zn::rpc
