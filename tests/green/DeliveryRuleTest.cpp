/*
 * Checks the rule a delivery must meet. personAim accepts multiples of 15 from -330 to 330, but
 * not 0. computerAim accepts any whole number from -1155 to 1155. deliveryRefusal returns an empty
 * text exactly when the weight is 1 to 50 and either aim rule accepts the aim. The last checks pin
 * kMaxPersonAim and the words the rule reports.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "green/DeliveryRule.h"

using namespace kestamo::green;

// A person's aims and the computer's, and what neither can send.
TEST(DeliveryRule, WhatAPersonOrTheComputerCanSendAndNothingElse)
{
    struct Case {
        int weight;
        int aim;
        bool person;
        bool computer;
    };
    // Weights 0 and 51 keep aims both rules accept, so the refusal there comes from the weight
    // alone.
    const std::vector<Case> cases{
        {24, 15, true, true},       {24, -330, true, true},  {1, 330, true, true},
        {50, -15, true, true},      {24, 0, false, true},    {24, 7, false, true},
        {24, -236, false, true},    {24, 345, false, true},  {24, 1155, false, true},
        {24, -1155, false, true},   {24, 1156, false, false}, {24, -1156, false, false},
        {24, INT_MIN, false, false}, {0, 15, true, true},    {51, 15, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weight) + ":" + std::to_string(c.aim));
        EXPECT_EQ(personAim(c.aim), c.person);
        EXPECT_EQ(computerAim(c.aim), c.computer);
        const bool weightGood = c.weight >= 1 && c.weight <= 50;
        EXPECT_EQ(deliveryRefusal(c.weight, c.aim).empty(), weightGood && (c.person || c.computer));
    }
    EXPECT_EQ(kMaxPersonAim, 330);
    EXPECT_EQ(deliveryRuleWords(), "a meter reading from 1 to 50 and an aim from -1155 to 1155 twips (a person's "
                                   "aim is a multiple of 15 from -330 to 330, never 0; the computer's any whole "
                                   "number)");
}
