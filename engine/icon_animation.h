// The icon-animation program the install starts once the client's files are in place.
#pragma once

void StartIconAnimation();
