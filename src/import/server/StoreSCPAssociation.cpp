// One accepted association of the storage server: negotiation, the command
// loop, C-ECHO and C-STORE.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <cstring>
#include <optional>

#include "foundation/codec/Hash.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "import/server/AcceptedSocketHandoff.h"
#include "import/server/DicomConditionText.h"
#include "import/server/PduLengthGuard.h"
#include "import/server/ReceivedDataSet.h"
#include "import/server/ReceivedFileWriter.h"
#include "import/server/StoreSCP.h"
#include "platform/system/ServerSockets.h"

namespace {

constexpr int DropTimeoutSeconds = 180;
// What the server announces is what its connections hold peers to.
constexpr long MaximumReceivePDU = PduLengthGuard::MaximumReceivePdu;
static_assert(MaximumReceivePDU <= ASC_MAXIMUMPDUSIZE, "DCMTK takes no larger PDUs");
// A data set must keep arriving: each further this many bytes renew the
// association's idle time-out. A peer that trickles bytes, however small
// its fragments, is cut off; an honest sender is far faster.
constexpr long ProgressBytes = 16384;
// What the connection watch adds to the idle time-out: a silent peer is
// ended by the command read's own time-out first, with a clean abort.
constexpr double WatchGraceMilliseconds = 2000;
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

String DumpParameters(T_ASC_Parameters* parameters, ASC_associateType direction) {
    OFString text;
    ASC_dumpParameters(text, parameters, direction);
    return String(text.c_str());
}

}  // namespace

// The C callbacks DCMTK calls, with access to the server's internals.
struct StoreSCPHandlers {
    // One association's connection as the server watches it.
    struct Connection {
        StoreSCP& server;
        ConnectionWatch::Serial watched;
        String peer;
        int idleSeconds;

        // The peer has the idle time-out, from now, for its next step.
        void AwaitPeer() const {
            server.watch.SetDeadline(watched,
                                     MonotonicMilliseconds() + idleSeconds * 1000.0 + WatchGraceMilliseconds,
                                     "idle for more than " + String(idleSeconds) + " seconds");
        }
        void LogIdle() const {
            Log("Association with " + peer + " idle for more than " + String(idleSeconds) + " seconds");
        }
    };

    struct StoreContext {
        StoreSCP::Pointer server;
        ReceptionFile* file;
        const Connection* connection;
        long bytesAtLastProgress = 0;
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
                              char*, DcmDataset**, T_DIMSE_C_StoreRSP* response, DcmDataset** statusDetail) {
        auto& context = *static_cast<StoreContext*>(callbackData);
        if (progress->state != DIMSE_StoreEnd) {
            if (progress->progressBytes - context.bytesAtLastProgress >= ProgressBytes) {
                context.bytesAtLastProgress = progress->progressBytes;
                context.connection->AwaitPeer();
            }
            return;
        }
        *statusDetail = nullptr;
        if (response->DimseStatus != STATUS_Success) return;
        // Checking, writing and the slots are the server's own time; the
        // peer's starts again when the response goes out.
        context.server->watch.ClearDeadline(context.connection->watched);
        StoreReceived(context, request, response);
        context.connection->AwaitPeer();
    }

    static void StoreReceived(StoreContext& context, T_DIMSE_C_StoreRQ* request, T_DIMSE_C_StoreRSP* response) {
        String reason;
        const std::optional<ReceivedIdentifiers> identifiers =
            ReadReceivedIdentifiers(context.file->TemporaryPath(), reason);
        if (!identifiers) {
            Log("Refused the object " + context.connection->peer + " sent: " + reason);
            response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
            return;
        }
        // Checked before the comparison with the request: a NUL inside a UID
        // would otherwise pass for a mere difference.
        if (const char* uid = NonUidInstanceUid(*identifiers)) {
            Log("Refused the object " + context.connection->peer + " sent: its " + String(uid) + " is no UID");
            response->DimseStatus = STATUS_N_InvalidAttributeValue;
            return;
        }
        if (identifiers->sopClass != request->AffectedSOPClassUID ||
            identifiers->sopInstance != request->AffectedSOPInstanceUID) {
            Log("Refused the object " + context.connection->peer +
                " sent: its SOP Class or Instance UID differs from the request's");
            response->DimseStatus = STATUS_STORE_Error_DataSetDoesNotMatchSOPClass;
            return;
        }
        // The name is a digest, so no UID text ever becomes part of a path.
        const String baseName = Sha256Hex(identifiers->study + identifiers->series + identifiers->sopInstance);
        StoreSCP& server = *context.server;
        const std::optional<String> path = context.file->Keep(baseName, server.GetFileExtension());
        if (!path) {
            Log("Could not keep the object " + context.connection->peer + " sent in " + server.GetOutputDirectory());
            response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
            return;
        }
        // An exception must not unwind through DCMTK, which would leave the
        // association half torn down: the file stays written, the peer hears
        // that it was not processed.
        try {
            server.FileReceived(context.server, *path);
            // The association's thread holds no frames: the file filed into
            // the received tree shows in the browser with the next one.
            FrameDemand::Request();
        } catch (const std::exception& exception) {
            Log("Crashed: StoreSCP::FileReceived: " + String(exception.what()));
            response->DimseStatus = STATUS_N_ProcessingFailure;
        } catch (...) {
            Log("Crashed: StoreSCP::FileReceived");
            response->DimseStatus = STATUS_N_ProcessingFailure;
        }
    }

    static OFCondition Store(const Connection& connection, T_ASC_Association* association,
                             T_DIMSE_Message& message, T_ASC_PresentationContextID contextId) {
        StoreSCP& server = connection.server;
        T_DIMSE_C_StoreRQ& request = message.msg.CStoreRQ;
        const char* className = dcmFindNameOfUID(request.AffectedSOPClassUID, "UNK");
        Log("Received Store Request (MsgID " + String(static_cast<int>(request.MessageID)) + ", " + className + ")");
        // The data set goes to the file as its bytes arrive, with the meta
        // header DCMTK makes from the request and the association (the
        // caller's title among it); it is parsed only from there.
        ReceptionFile file(server.GetOutputDirectory());
        StoreContext context{server.shared_from_this(), &file, &connection};
        DcmDataset* noDataset = nullptr;
        const OFCondition condition =
            DIMSE_storeProvider(association, contextId, &request, file.TemporaryPath().c_str(), OFTrue, &noDataset,
                                StoreCallback, &context, DIMSE_NONBLOCKING, connection.idleSeconds);
        if (condition.bad()) Log("Store SCP Failed: " + DicomConditionDump(condition));
        return condition;
    }

    // Serves commands until the peer releases, aborts, breaks the protocol
    // or stays idle past the idle time-out (DIMSE_NODATAAVAILABLE).
    static OFCondition ProcessCommands(const Connection& connection, T_ASC_Association* association) {
        OFCondition condition = EC_Normal;
        while (condition.good() || condition == DIMSE_OUTOFRESOURCES) {
            T_DIMSE_Message message;
            T_ASC_PresentationContextID contextId = 0;
            DcmDataset* statusDetail = nullptr;
            connection.AwaitPeer();
            condition = DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, connection.idleSeconds, &contextId,
                                             &message, &statusDetail);
            delete statusDetail;
            if (condition == DIMSE_NODATAAVAILABLE) connection.LogIdle();
            if (condition.bad()) continue;
            if (message.CommandField == DIMSE_C_STORE_RQ) {
                condition = Store(connection, association, message, contextId);
                if (condition == DIMSE_NODATAAVAILABLE) connection.LogIdle();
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

namespace {

void DropAndFree(T_ASC_Association*& association) {
    OFCondition condition = ASC_dropSCPAssociation(association, DropTimeoutSeconds);
    if (condition.bad()) Log(DicomConditionDump(condition));
    condition = ASC_destroyAssociation(&association);
    if (condition.bad()) Log(DicomConditionDump(condition));
}

void RejectForLimit(T_ASC_Association* association, const String& peer, int limit) {
    Log("Association Rejected: " + String(limit) + " associations already open, refusing " + peer);
    T_ASC_RejectParameters rejection = {ASC_RESULT_REJECTEDTRANSIENT, ASC_SOURCE_SERVICEPROVIDER_PRESENTATION_RELATED,
                                        ASC_REASON_SP_PRES_LOCALLIMITEXCEEDED};
    const OFCondition condition = ASC_rejectAssociation(association, &rejection);
    if (condition.bad()) Log(DicomConditionDump(condition));
}

void Serve(const StoreSCPHandlers::Connection& connection, T_ASC_Association* association) {
    Log("Association Received");
    Log("Parameters:\n" + DumpParameters(association->params, ASC_ASSOC_RQ));
    if (!StoreSCPHandlers::Negotiate(connection.server, association)) return;
    const OFCondition condition = StoreSCPHandlers::ProcessCommands(connection, association);
    if (condition == DUL_PEERREQUESTEDRELEASE) {
        Log("Association Release");
        ASC_acknowledgeRelease(association);
    } else if (condition == DUL_PEERABORTEDASSOCIATION) {
        Log("Association Aborted");
    } else {
        Log("DIMSE failure (aborting association): " + DicomConditionDump(condition));
        Log("Aborting association with " + connection.peer + ": " + DicomConditionDump(condition));
        ASC_abortAssociation(association);
    }
}

}  // namespace

void StoreSCP::ProcessAssociation(void* networkHandle, int socketHandle, ConnectionWatch::Serial watched, bool secure,
                                  bool reject) {
    auto* network = static_cast<T_ASC_Network*>(networkHandle);
    const StoreSCPHandlers::Connection connection{*this, watched, watch.Peer(watched), idleTimeoutSeconds};
    T_ASC_Association* association = nullptr;
    // Whatever happens in between, the association is dropped and counted
    // out, so Stop never waits for a thread that has gone.
    try {
        OFCondition condition = EC_Normal;
        const bool taken = ReceiveOnAcceptedSocket(socketHandle, [&] {
            condition = ASC_receiveAssociation(network, &association, MaximumReceivePDU, nullptr, nullptr,
                                               secure ? OFTrue : OFFalse, DUL_NOBLOCK, 0);
        });
        if (!taken) {
            watch.Forget(watched);
            CloseSocket(socketHandle);
        }
        if (condition.bad()) {
            Log("Receiving Association failed: " + DicomConditionDump(condition));
            Log("Closed connection from " + connection.peer + ": " + DicomConditionDump(condition));
        } else if (reject) {
            RejectForLimit(association, connection.peer, maximumAssociations);
        } else {
            Serve(connection, association);
        }
    } catch (const std::exception& exception) {
        Log("Crashed: StoreSCP::RunServer: " + String(exception.what()));
    } catch (...) {
        Log("Crashed: StoreSCP::RunServer");
    }
    if (association) {
        const int closeSeconds = requestTimeoutSeconds;
        // Reaches only this connection: once DCMTK has closed it, the entry
        // is gone, whatever connection now has the same handle number.
        watch.SetDeadline(watched, MonotonicMilliseconds() + closeSeconds * 1000.0,
                          "connection still open " + String(closeSeconds) + " seconds after its association ended");
        DropAndFree(association);
    }
    AssociationEnded();
}
