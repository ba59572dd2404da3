/*
 * Plays the client side of a DICOM association against a server on the loopback address. Connect
 * proposes the presentation contexts and stores the resulting association, which the request
 * methods and Release then use, so a successful Connect must come first. Store and Find send on
 * context 1, which makes the first proposed context the one under test. Release ends the
 * association in an orderly way; one still open at destruction is aborted before the network is
 * dropped.
 */
#pragma once
// A DICOM service user built on DCMTK's association API, for requests the
// command-line tools cannot make: odd application contexts, proposals of one
// transfer syntax, commands the server does not serve and store requests
// whose identifiers disagree with the data set.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace importtest {

// One abstract syntax with the transfer syntaxes offered for it; leaving just one in the list
// forces the server to accept or refuse exactly that encoding.
struct ProposedContext {
    std::string abstractSyntax;
    std::vector<std::string> transferSyntaxes;
};

class TestStoreUser {
public:
    // A requestor does not listen, hence port 0; the 10 is the time-out in seconds.
    TestStoreUser() { ASC_initializeNetwork(NET_REQUESTOR, 0, 10, &network_); }
    ~TestStoreUser() {
        // The association is closed before the network it runs on.
        if (association_) {
            ASC_abortAssociation(association_);
            ASC_destroyAssociation(&association_);
        }
        ASC_dropNetwork(&network_);
    }
    // A copy would drop the same network and association a second time.
    TestStoreUser(const TestStoreUser&) = delete;
    TestStoreUser& operator=(const TestStoreUser&) = delete;

    // Requests an association; context ids are 1, 3, 5 ... in the order given.
    OFCondition Connect(int port, const std::vector<ProposedContext>& contexts,
                        const char* applicationContext = "1.2.840.10008.3.1.1.1") {
        T_ASC_Parameters* parameters = nullptr;
        ASC_createAssociationParameters(&parameters, 16384);
        ASC_setAPTitles(parameters, "TESTSCU", "TESTSCP", nullptr);
        // Replaces the default name; strncpy fills the remaining space with zeros, so no tail of a
        // longer old name survives.
        std::strncpy(parameters->DULparams.applicationContextName, applicationContext,
                     sizeof parameters->DULparams.applicationContextName - 1);
        const std::string address = "127.0.0.1:" + std::to_string(port);
        ASC_setPresentationAddresses(parameters, "localhost", address.c_str());
        T_ASC_PresentationContextID id = 1;
        for (const ProposedContext& context : contexts) {
            // The pointers borrow the strings of the caller's contexts, which outlive this call.
            std::vector<const char*> syntaxes;
            for (const std::string& syntax : context.transferSyntaxes) syntaxes.push_back(syntax.c_str());
            ASC_addPresentationContext(parameters, id, context.abstractSyntax.c_str(), syntaxes.data(),
                                       static_cast<int>(syntaxes.size()));
            // DICOM requires odd context ids from the requestor.
            id += 2;
        }
        const OFCondition condition = ASC_requestAssociation(network_, parameters, &association_);
        // Once an association exists it owns the parameters and frees them when destroyed, so they
        // are freed here only when none was created.
        if (condition.bad() && association_ == nullptr) ASC_destroyAssociationParameters(&parameters);
        return condition;
    }

    int AcceptedContexts() const { return ASC_countAcceptedPresentationContexts(association_->params); }

    // Sends a C-STORE of `dataset` with the given identifiers on context 1;
    // answers the response status, or -1 when no response came.
    int Store(DcmDataset& dataset, const char* sopClass, const char* sopInstance) {
        T_DIMSE_C_StoreRQ request{};
        request.MessageID = association_->nextMsgID++;
        // The request starts zeroed and the copy leaves out the last byte, so the text stays
        // terminated even when cut.
        std::strncpy(request.AffectedSOPClassUID, sopClass, sizeof request.AffectedSOPClassUID - 1);
        std::strncpy(request.AffectedSOPInstanceUID, sopInstance, sizeof request.AffectedSOPInstanceUID - 1);
        request.DataSetType = DIMSE_DATASET_PRESENT;
        request.Priority = DIMSE_PRIORITY_MEDIUM;
        T_DIMSE_C_StoreRSP response{};
        DcmDataset* detail = nullptr;
        // Blocking mode waits for the response without a time limit; the 0 is not used as one.
        const OFCondition condition = DIMSE_storeUser(association_, 1, &request, nullptr, &dataset, nullptr, nullptr,
                                                      DIMSE_BLOCKING, 0, &response, &detail);
        delete detail;
        // A DIMSE status is an unsigned 16-bit number, so -1 cannot be mistaken for one.
        return condition.good() ? response.DimseStatus : -1;
    }

    // A C-FIND request on context 1; the condition of waiting for its answer.
    OFCondition Find() {
        T_DIMSE_C_FindRQ request{};
        request.MessageID = association_->nextMsgID++;
        std::strncpy(request.AffectedSOPClassUID, "1.2.840.10008.5.1.4.1.2.2.1", sizeof request.AffectedSOPClassUID - 1);
        request.DataSetType = DIMSE_DATASET_PRESENT;
        request.Priority = DIMSE_PRIORITY_MEDIUM;
        DcmDataset identifiers;
        // The Query/Retrieve Level, which tells at which level to search.
        identifiers.putAndInsertString(DcmTagKey(0x0008, 0x0052), "STUDY");
        int responses = 0;
        T_DIMSE_C_FindRSP response{};
        DcmDataset* detail = nullptr;
        const OFCondition condition = DIMSE_findUser(association_, 1, &request, &identifiers, responses, nullptr,
                                                     nullptr, DIMSE_BLOCKING, 0, &response, &detail);
        delete detail;
        return condition;
    }

    OFCondition Release() {
        // The association is destroyed even when the release fails; that also nulls the pointer,
        // so the destructor does not abort it again.
        const OFCondition condition = ASC_releaseAssociation(association_);
        ASC_destroyAssociation(&association_);
        return condition;
    }

private:
    T_ASC_Network* network_ = nullptr;
    T_ASC_Association* association_ = nullptr;
};

}  // namespace importtest
