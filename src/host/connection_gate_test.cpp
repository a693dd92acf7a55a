#include "host/connection_gate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ormavel::host {
namespace {

/// Tickets admitted under names; closing one records its name.
struct Connections {
  std::shared_ptr<ConnectionGate> gate;
  std::vector<std::string> closed;
  ConnectionGate::Ticket open(const std::string& name) {
    return gate->admit([this, name] { closed.push_back(name); });
  }
};

TEST(ConnectionGate, AFullGateClosesTheLongestWaitingForANewConnection) {
  Connections c{ConnectionGate::create(3)};
  std::vector<ConnectionGate::Ticket> held;
  for (const char* name : {"a", "b", "c"}) held.push_back(c.open(name));
  EXPECT_TRUE(c.closed.empty());
  EXPECT_EQ(c.gate->waiting(), 3u);

  held.push_back(c.open("d"));
  EXPECT_EQ(c.closed, std::vector<std::string>{"a"});
  EXPECT_EQ(c.gate->waiting(), 3u);

  // A connection that showed the token, or ended, is never closed to make room.
  held[1].release();  // b showed the token
  held[1].release();  // a second release changes nothing
  held.pop_back();    // d ended
  EXPECT_EQ(c.gate->waiting(), 1u);
  held.push_back(c.open("e"));
  held.push_back(c.open("f"));
  EXPECT_EQ(c.closed, std::vector<std::string>{"a"});
  held.push_back(c.open("g"));
  EXPECT_EQ(c.closed, (std::vector<std::string>{"a", "c"}));

  // The closed connection's own end later changes nothing; a moved ticket counts once.
  held[0] = ConnectionGate::Ticket();
  EXPECT_EQ(c.gate->waiting(), 3u);
  ConnectionGate::Ticket moved = std::move(held.back());
  EXPECT_FALSE(held.back());
  EXPECT_EQ(c.gate->waiting(), 3u);
}

TEST(ConnectionGate, ATicketOutlivingItsOwnerKeepsTheGate) {
  ConnectionGate::Ticket ticket;
  {
    auto gate = ConnectionGate::create(1);
    ticket = gate->admit([] {});
  }
  EXPECT_TRUE(ticket);
  ticket.release();
}

}  // namespace
}  // namespace ormavel::host
