#include "add_on_offers.h"

#include <cstring>
// Add-on programs offered on the custom-install page: ticked ones run, shown and unticked ones
// are reported as declined.
#include "install_session.h"
#include "package_manifest.h"
#include "process_start.h"
#include "statistics.h"
#include "fixed_text.h"
#include "payload.h"

void RunAddOnOffers() {
    for (int i = 0; i < kAddOnSlots; ++i) {
        const AddOnOffer& offer = g_manifest->addOnOffers[i];
        if (InstallSession::offerChecked[i] != 0) {
            // The program path is quoted (the folder may hold blanks); what follows its first
            // blank is the offer's own arguments.
            const char* blank = std::strchr(offer.program, ' ');
            int programLength = blank ? static_cast<int>(blank - offer.program) : static_cast<int>(strnlen(offer.program, sizeof offer.program));
            char program[kPathBufferSize];
            char command[1200];
            if (FormatFixed(program, sizeof program, "%.*s", programLength, offer.program) && IsPayloadFileIntact(program) &&
                FormatFixed(command, sizeof command, "\"%s\\%s\"%s", InstallSession::installPath, program, blank ? blank : ""))
                RunCommandLineAnsi(command);
        } else if (i >= InstallSession::offerCount) {
            break;
        } else {
            ReportAddOnDeclined(offer.reportArgument);
        }
    }
}
