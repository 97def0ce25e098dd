// The add-on programs offered with the install: the ticked ones run, the others are reported as
// declined.
#pragma once

void RunAddOnOffers();
