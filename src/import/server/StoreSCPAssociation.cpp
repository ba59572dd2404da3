// One accepted association of the storage server: negotiation, the command
// loop, C-ECHO and C-STORE.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dimse.h>

#include <cstring>
#include <optional>

#include "foundation/codec/Hash.h"
#include "foundation/logging/Log.h"
#include "import/server/DicomConditionText.h"
#include "import/server/ReceivedFileWriter.h"
#include "import/server/StoreSCP.h"

namespace {

constexpr int DropTimeoutSeconds = 180;
const char* const ApplicationContextName = "1.2.840.10008.3.1.1.1";

// The transfer syntaxes the server accepts, most preferred first; the host's
// own byte order leads.
const char* const* PreferredTransferSyntaxes() {
    static const char* syntaxes[] = {
        gLocalByteOrder == EBO_LittleEndian ? UID_LittleEndianExplicitTransferSyntax
                                            : UID_BigEndianExplicitTransferSyntax,
        gLocalByteOrder == EBO_LittleEndian ? UID_BigEndianExplicitTransferSyntax
                                            : UID_LittleEndianExplicitTransferSyntax,
        UID_JPEG2000TransferSyntax,
        UID_JPEG2000LosslessOnlyTransferSyntax,
        UID_JPEGProcess2_4TransferSyntax,
        UID_JPEGProcess1TransferSyntax,
        UID_JPEGProcess14SV1TransferSyntax,
        UID_JPEGLSLossyTransferSyntax,
        UID_JPEGLSLosslessTransferSyntax,
        UID_RLELosslessTransferSyntax,
        UID_MPEG2MainProfileAtMainLevelTransferSyntax,
        UID_MPEG2MainProfileAtHighLevelTransferSyntax,
        UID_DeflatedExplicitVRLittleEndianTransferSyntax,
        UID_LittleEndianImplicitTransferSyntax,
    };
    return syntaxes;
}
constexpr int PreferredTransferSyntaxCount = 14;

String ElementText(DcmDataset& dataset, const DcmTagKey& tag) {
    OFString value;
    dataset.findAndGetOFStringArray(tag, value);
    return String(value.c_str());
}

String DumpParameters(T_ASC_Parameters* parameters, ASC_associateType direction) {
    OFString text;
    ASC_dumpParameters(text, parameters, direction);
    return String(text.c_str());
}

}  // namespace

// The C callbacks DCMTK calls, with access to the server's internals.
struct StoreSCPHandlers {
    struct StoreContext {
        StoreSCP::Pointer server;
        DcmFileFormat* file;
    };

    static OFCondition Echo(T_ASC_Association* association, T_DIMSE_Message& message,
                            T_ASC_PresentationContextID contextId) {
        Log("Received Echo Request (MsgID " + String(static_cast<int>(message.msg.CEchoRQ.MessageID)) + ")");
        const OFCondition condition =
            DIMSE_sendEchoResponse(association, contextId, &message.msg.CEchoRQ, STATUS_Success, nullptr);
        if (condition.bad()) Log("Echo SCP Failed: " + DicomConditionDump(condition));
        return condition;
    }

    static void StoreCallback(void* callbackData, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* request,
                              char*, DcmDataset** dataset, T_DIMSE_C_StoreRSP* response,
                              DcmDataset** statusDetail) {
        if (progress->state != DIMSE_StoreEnd) return;
        *statusDetail = nullptr;
        if (!dataset || !*dataset || response->DimseStatus != STATUS_Success) return;
        auto& context = *static_cast<StoreContext*>(callbackData);
        // Zeroed: with an element missing, DCMTK's space-tolerant lookup
        // still measures the buffer it did not fill.
        char sopClass[128] = {};
        char sopInstance[128] = {};
        if (!DU_findSOPClassAndInstanceInDataSet(*dataset, sopClass, sizeof sopClass, sopInstance,
                                                 sizeof sopInstance, OFTrue)) {
            response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
            return;
        }
        if (std::strcmp(sopClass, request->AffectedSOPClassUID) != 0 ||
            std::strcmp(sopInstance, request->AffectedSOPInstanceUID) != 0) {
            response->DimseStatus = STATUS_STORE_Error_DataSetDoesNotMatchSOPClass;
            return;
        }
        // The name is a digest, so no UID text ever becomes part of a path.
        const String baseName = Sha256Hex(ElementText(**dataset, DCM_StudyInstanceUID) +
                                          ElementText(**dataset, DCM_SeriesInstanceUID) +
                                          ElementText(**dataset, DCM_SOPInstanceUID));
        StoreSCP& server = *context.server;
        const std::optional<String> path = WriteReceivedFile(*context.file, server.GetOutputDirectory(), baseName,
                                                             server.GetFileExtension());
        if (!path) {
            response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
            return;
        }
        server.FileReceived(context.server, *path);
    }

    static OFCondition Store(StoreSCP& server, T_ASC_Association* association, T_DIMSE_Message& message,
                             T_ASC_PresentationContextID contextId) {
        T_DIMSE_C_StoreRQ& request = message.msg.CStoreRQ;
        const char* className = dcmFindNameOfUID(request.AffectedSOPClassUID, "UNK");
        Log("Received Store Request (MsgID " + String(static_cast<int>(request.MessageID)) + ", " + className + ")");
        DcmFileFormat file;
        if (association && association->params) {
            const char* callingTitle = association->params->DULparams.callingAPTitle;
            file.getMetaInfo()->putAndInsertString(DCM_SourceApplicationEntityTitle, callingTitle);
        }
        StoreContext context{server.shared_from_this(), &file};
        DcmDataset* dataset = file.getDataset();
        const OFCondition condition = DIMSE_storeProvider(association, contextId, &request, nullptr, OFTrue, &dataset,
                                                          StoreCallback, &context, DIMSE_BLOCKING, 0);
        if (condition.bad()) Log("Store SCP Failed: " + DicomConditionDump(condition));
        return condition;
    }

    static OFCondition ProcessCommands(StoreSCP& server, T_ASC_Association* association) {
        OFCondition condition = EC_Normal;
        while (condition.good() || condition == DIMSE_NODATAAVAILABLE || condition == DIMSE_OUTOFRESOURCES) {
            T_DIMSE_Message message;
            T_ASC_PresentationContextID contextId = 0;
            DcmDataset* statusDetail = nullptr;
            condition = DIMSE_receiveCommand(association, DIMSE_BLOCKING, 0, &contextId, &message, &statusDetail);
            delete statusDetail;
            if (condition.bad()) continue;
            if (message.CommandField == DIMSE_C_STORE_RQ) {
                condition = Store(server, association, message, contextId);
            } else if (message.CommandField == DIMSE_C_ECHO_RQ) {
                condition = Echo(association, message, contextId);
            } else {
                condition = DIMSE_BADCOMMANDTYPE;
                Log("Expected C-ECHO or C-STORE request but received DIMSE command " +
                    String(static_cast<int>(message.CommandField)));
                OFString dump;
                Log(String(DIMSE_dumpMessage(dump, message, DIMSE_INCOMING).c_str()));
                break;
            }
        }
        return condition;
    }

    // Negotiates the association; true when it was acknowledged.
    static bool Negotiate(StoreSCP& server, T_ASC_Association* association) {
        const char* verification[] = {UID_VerificationSOPClass};
        OFCondition condition = ASC_acceptContextsWithPreferredTransferSyntaxes(
            association->params, verification, 1, const_cast<const char**>(PreferredTransferSyntaxes()),
            PreferredTransferSyntaxCount);
        if (condition.good())
            condition = ASC_acceptContextsWithPreferredTransferSyntaxes(
                association->params, dcmAllStorageSOPClassUIDs, numberOfDcmAllStorageSOPClassUIDs,
                const_cast<const char**>(PreferredTransferSyntaxes()), PreferredTransferSyntaxCount);
        if (condition.bad()) {
            Log(DicomConditionDump(condition));
            return false;
        }
        ASC_setAPTitles(association->params, nullptr, nullptr, server.GetTitle().c_str());

        char contextName[513] = {};
        condition = ASC_getApplicationContextName(association->params, contextName, sizeof contextName);
        if (condition.bad() || std::strcmp(contextName, ApplicationContextName) != 0) {
            Log("Association Rejected: Bad Application Context Name: " + String(contextName));
            T_ASC_RejectParameters rejection = {ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER,
                                                ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED};
            condition = ASC_rejectAssociation(association, &rejection);
            if (condition.bad()) Log(DicomConditionDump(condition));
            return false;
        }
        condition = ASC_acknowledgeAssociation(association);
        if (condition.bad()) {
            Log(DicomConditionDump(condition));
            return false;
        }
        Log("Association Acknowledged (Max Send PDV: " + String(static_cast<long>(association->sendPDVLength)) + ")");
        if (ASC_countAcceptedPresentationContexts(association->params) == 0)
            Log("    (but no valid presentation contexts)");
        Log(DumpParameters(association->params, ASC_ASSOC_AC));
        return true;
    }
};

void StoreSCP::ProcessAssociation(void* handle) {
    auto* association = static_cast<T_ASC_Association*>(handle);
    Log("Association Received");
    Log("Parameters:\n" + DumpParameters(association->params, ASC_ASSOC_RQ));
    if (StoreSCPHandlers::Negotiate(*this, association)) {
        const OFCondition condition = StoreSCPHandlers::ProcessCommands(*this, association);
        if (condition == DUL_PEERREQUESTEDRELEASE) {
            Log("Association Release");
            ASC_acknowledgeRelease(association);
        } else if (condition == DUL_PEERABORTEDASSOCIATION) {
            Log("Association Aborted");
        } else {
            Log("DIMSE failure (aborting association): " + DicomConditionDump(condition));
            ASC_abortAssociation(association);
        }
    }
    OFCondition condition = ASC_dropSCPAssociation(association, DropTimeoutSeconds);
    if (condition.bad()) Log(DicomConditionDump(condition));
    condition = ASC_destroyAssociation(&association);
    if (condition.bad()) Log(DicomConditionDump(condition));
    AssociationEnded();
}
