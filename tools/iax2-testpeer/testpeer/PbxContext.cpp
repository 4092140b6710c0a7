#include "testpeer/PbxContext.h"

#include <utility>

namespace iax2::testpeer {

PbxContext::PbxContext(const PeerConfig& config, Transport& transport, EventLog& log,
                       const Clock& clock, std::function<void()> onChange)
    : m_config(config), m_transport(transport), m_log(log), m_clock(clock),
      m_onChange(std::move(onChange)), m_random(std::random_device{}())
{
}

std::string PbxContext::newChallenge()
{
    // Nine digits like the challenges servers send; the client hashes whatever it gets.
    std::uniform_int_distribution<std::uint32_t> digits(100'000'000, 999'999'999);
    return std::to_string(digits(m_random));
}

} // namespace iax2::testpeer
