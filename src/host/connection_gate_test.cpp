#include "host/connection_gate.h"

#include <vector>

#include <gtest/gtest.h>

namespace ormavel::host {
namespace {

TEST(ConnectionGate, AdmitsUpToItsLimitAndMakesRoomAsConnectionsLeaveOrShowTheToken) {
  auto gate = ConnectionGate::create(3);
  std::vector<ConnectionGate::Ticket> held;
  for (int i = 0; i < 3; ++i) held.push_back(gate->admit());
  for (const auto& ticket : held) EXPECT_TRUE(ticket);
  EXPECT_FALSE(gate->admit()) << "a fourth connection is turned away";

  held[0].release();  // showed the token
  held[0].release();  // a second release changes nothing
  EXPECT_EQ(gate->waiting(), 2u);
  auto next = gate->admit();
  EXPECT_TRUE(next);
  EXPECT_FALSE(gate->admit());

  held.pop_back();  // ended
  ConnectionGate::Ticket moved = std::move(next);
  EXPECT_FALSE(next);
  EXPECT_EQ(gate->waiting(), 2u) << "a moved ticket counts once";
}

TEST(ConnectionGate, ATicketOutlivingItsOwnerKeepsTheGate) {
  ConnectionGate::Ticket ticket;
  {
    auto gate = ConnectionGate::create(1);
    ticket = gate->admit();
  }
  EXPECT_TRUE(ticket);
  ticket.release();
}

}  // namespace
}  // namespace ormavel::host
