#!/usr/bin/env python3
"""A study full of identifiers, and the check of what an archive made of it.

write FOLDER
    two series of three CT images (pydicom) in which every attribute of the
    Basic Application Level Confidentiality Profile (PS3.15 Annex E) that
    can hold text holds the patient's name or ID, with private elements, a
    Referenced Patient Sequence, an Actual Human Performers Sequence naming
    the performer's organisation, and references from the second series to
    the first series' images; prints the original UIDs, one a line.
check FOLDER ORIGINALS DESCRIPTION ID
    reads every archived file below FOLDER with pydicom and prints one line
    per fault ("ok" when there is none): a person name other than the
    Patient's Name and the profile's dummy, any value holding the source's
    name or ID, a private element, an original UID (listed in the file
    ORIGINALS), an attribute of ACTIONS not removed, emptied, replaced by a
    dummy or given a new UID as its action asks, broken links between the
    files, Patient Identity Removed not YES, Patient's Name not one value
    equal to DESCRIPTION with backslashes turned into slashes, Patient ID
    not ID; then for the archive's folders, files and index documents: a
    path component or an index value equal to an original UID or its SHA-1,
    and an index text other than the files' own.
"""
import hashlib
import xml.etree.ElementTree as ElementTree
import os
import sys

import pydicom
from pydicom.datadict import dictionary_VR
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

NAME = "Doe^Jane"
ID = "SRC12345"

# Keywords of the attributes the profile names (Table E.1-1), the UIDs
# apart.
PROFILE = """
AccessionNumber AcquisitionComments AcquisitionContextSequence AcquisitionDate AcquisitionDateTime
AcquisitionDeviceProcessingDescription AcquisitionProtocolDescription AcquisitionTime
AdditionalPatientHistory AdmissionID AdmittingDate AdmittingDiagnosesCodeSequence
AdmittingDiagnosesDescription AdmittingTime Allergies AuthorObserverSequence BranchOfService
CassetteID CommentsOnThePerformedProcedureStep ConfidentialityConstraintOnPatientDataDescription
ConsultingPhysicianName ContentCreatorName ContentDate ContentSequence ContentTime
ContrastBolusAgent ContributionDescription CountryOfResidence CurrentPatientLocation
CustodialOrganizationSequence DerivationDescription DetectorID DeviceSerialNumber
DischargeDiagnosisDescription EthnicGroup FillerOrderNumberImagingServiceRequest FrameComments
GantryID GeneratorID IdentifyingComments ImageComments ImagingServiceRequestComments
InstanceCreationDate InstanceCreationTime InstitutionAddress InstitutionCodeSequence
InstitutionName InstitutionalDepartmentName InsurancePlanIdentification
IntendedRecipientsOfResultsIdentificationSequence IssuerOfAdmissionID IssuerOfPatientID
IssuerOfServiceEpisodeID LastMenstrualDate MedicalAlerts MedicalRecordLocator MilitaryRank
ModifiedAttributesSequence NameOfPhysiciansReadingStudy NamesOfIntendedRecipientsOfResults
Occupation OperatorIdentificationSequence OperatorsName OrderCallbackPhoneNumber OrderEnteredBy
OrderEntererLocation OriginalAttributesSequence OtherPatientIDs OtherPatientIDsSequence
OtherPatientNames ParticipantSequence PatientAddress PatientAge PatientBirthDate PatientBirthName
PatientBirthTime PatientComments PatientInstitutionResidence PatientInsurancePlanCodeSequence
PatientMotherBirthName PatientPrimaryLanguageCodeSequence PatientReligiousPreference PatientSex
PatientSexNeutered PatientSize PatientState PatientTelephoneNumbers PatientWeight
PerformedLocation PerformedProcedureStepDescription PerformedProcedureStepEndDate
PerformedProcedureStepEndTime PerformedProcedureStepID PerformedProcedureStepStartDate
PerformedProcedureStepStartTime PerformedStationAETitle PerformedStationName
PerformingPhysicianIdentificationSequence PerformingPhysicianName PersonAddress
PersonIdentificationCodeSequence PersonName PersonTelephoneNumbers PhysiciansOfRecord
PhysiciansOfRecordIdentificationSequence PhysiciansReadingStudyIdentificationSequence
PlacerOrderNumberImagingServiceRequest PlateID PreMedication PregnancyStatus ProtocolName
ReasonForStudy ReasonForTheImagingServiceRequest ReferencedPatientPhotoSequence
ReferencedPatientSequence ReferencedPerformedProcedureStepSequence ReferencedStudySequence
ReferringPhysicianAddress ReferringPhysicianIdentificationSequence ReferringPhysicianName
ReferringPhysicianTelephoneNumbers RegionOfResidence RequestAttributesSequence
RequestedContrastAgent RequestedProcedureComments RequestedProcedureDescription
RequestedProcedureID RequestedProcedureLocation RequestingPhysician RequestingService
ResponsibleOrganization ResponsiblePerson ReviewerName ScheduledPatientInstitutionResidence
ScheduledPerformingPhysicianIdentificationSequence ScheduledPerformingPhysicianName
ScheduledProcedureStepDescription ScheduledProcedureStepEndDate ScheduledProcedureStepEndTime
ScheduledProcedureStepLocation ScheduledProcedureStepStartDate ScheduledProcedureStepStartTime
ScheduledStationAETitle ScheduledStationName ScheduledStudyLocation ScheduledStudyLocationAETitle
SeriesDate SeriesDescription SeriesTime ServiceEpisodeDescription ServiceEpisodeID
SmokingStatus SpecialNeeds StationName StudyComments StudyDate StudyDescription StudyID
StudyIDIssuer StudyTime TextComments TextString TopicAuthor TopicKeywords TopicSubject TopicTitle
VerifyingObserverName VerifyingObserverSequence VerifyingOrganization VisitComments
ScheduledProcedureStepID IssuerOfAccessionNumberSequence ClinicalTrialSubjectID ClinicalTrialSiteName
ClinicalTrialSponsorName ClinicalTrialProtocolName DeviceDescription
PatientBirthDateInAlternativeCalendar PatientAlternativeCalendar PerformedStationNameCodeSequence
""".split()

# What the profile does with some of them, one of each of its actions and
# every attribute found to survive an earlier list of the archive's own:
# X removed, Z emptied, D replaced by a dummy, U given a new UID. The
# compound actions are taken as the archive takes them: Z/D as Z, X/Z,
# X/D and X/Z/D as X (X/Z/U*, the references kept with new UIDs, is checked
# by the links between the series).
ACTIONS = {
    "Occupation": "X",
    "ScheduledProcedureStepID": "X",
    "IssuerOfAccessionNumberSequence": "X",
    "DeviceDescription": "X",
    "ActualHumanPerformersSequence": "X",
    "PatientBirthDateInAlternativeCalendar": "X",
    "PatientAlternativeCalendar": "X",
    "PerformedStationNameCodeSequence": "X",
    "AcquisitionDate": "X",          # X/Z
    "SeriesDescription": "X",        # X
    "ProtocolName": "X",             # X/D
    "InstitutionName": "X",          # X/Z/D
    "AccessionNumber": "Z",
    "StudyDate": "Z",
    "ClinicalTrialSiteName": "Z",
    "ClinicalTrialProtocolName": "Z",
    "ContentDate": "Z",              # Z/D
    "ClinicalTrialSubjectID": "D",
    "ClinicalTrialSponsorName": "D",
    "PersonName": "D",
    "FrameOfReferenceUID": "U",
    "SeriesInstanceUID": "U",
}

# The profile's dummy for a text.
DUMMY = "ANONYMIZED"

UIDS = """
StudyInstanceUID SeriesInstanceUID SOPInstanceUID FrameOfReferenceUID InstanceCreatorUID
SynchronizationFrameOfReferenceUID ConcatenationUID DimensionOrganizationUID IrradiationEventUID
DeviceUID StorageMediaFileSetUID
""".split()


def value_for(vr):
    if vr == "PN":
        return NAME
    if vr == "DA":
        return "19700101"
    if vr == "TM":
        return "101010"
    if vr == "DT":
        return "19700101101010"
    if vr in ("AE", "CS"):
        return "SRC12345"
    if vr == "SH":
        return "Jane " + ID
    if vr in ("LO", "LT", "ST", "UT", "UC", "UR"):
        return NAME + " " + ID
    if vr == "AS":
        return "042Y"
    if vr in ("DS",):
        return "12345"
    if vr in ("IS",):
        return "12345"
    return None


def identified_item():
    item = Dataset()
    item.PatientName = NAME
    item.PatientID = ID
    item.CodeMeaning = NAME + " " + ID
    return item


def fill(ds, originals):
    for keyword in PROFILE:
        tag = pydicom.datadict.tag_for_keyword(keyword)
        if tag is None:
            continue
        vr = dictionary_VR(tag)
        if vr == "SQ":
            setattr(ds, keyword, Sequence([identified_item()]))
            continue
        value = value_for(vr)
        if value is not None:
            setattr(ds, keyword, value)
    performer = Dataset()
    performer.HumanPerformerName = NAME
    performer.HumanPerformerOrganization = NAME + " " + ID + " Hospital"
    ds.ActualHumanPerformersSequence = Sequence([performer])
    for keyword in UIDS:
        if keyword not in ds:
            uid = generate_uid()
            setattr(ds, keyword, uid)
            originals.add(uid)
    block = ds.private_block(0x0033, "SOURCE HOSPITAL", create=True)
    block.add_new(0x01, "PN", NAME)
    block.add_new(0x02, "LO", ID)


def write(folder):
    originals = set()
    study = generate_uid()
    frame = generate_uid()
    originals.update([study, frame])
    first_series = []
    for series_number in (1, 2):
        series = generate_uid()
        originals.add(series)
        for instance in (1, 2, 3):
            sop = generate_uid()
            originals.add(sop)
            meta = FileMetaDataset()
            meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
            meta.MediaStorageSOPInstanceUID = sop
            meta.TransferSyntaxUID = ExplicitVRLittleEndian
            ds = Dataset()
            ds.file_meta = meta
            ds.SOPClassUID = meta.MediaStorageSOPClassUID
            ds.SOPInstanceUID = sop
            ds.StudyInstanceUID = study
            ds.SeriesInstanceUID = series
            ds.FrameOfReferenceUID = frame
            ds.PatientName = NAME
            ds.PatientID = ID
            ds.Modality = "CT"
            ds.SeriesNumber = series_number
            ds.InstanceNumber = instance
            ds.ImagePositionPatient = [0, 0, instance]
            ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
            ds.PixelSpacing = [1, 1]
            ds.Rows = ds.Columns = 4
            ds.BitsAllocated = ds.BitsStored = 16
            ds.HighBit = 15
            ds.PixelRepresentation = 0
            ds.SamplesPerPixel = 1
            ds.PhotometricInterpretation = "MONOCHROME2"
            ds.PixelData = bytes(range(32))
            fill(ds, originals)
            if series_number == 1:
                first_series.append(sop)
            else:
                reference = Dataset()
                reference.ReferencedSOPClassUID = ds.SOPClassUID
                reference.ReferencedSOPInstanceUID = first_series[instance - 1]
                ds.ReferencedImageSequence = Sequence([reference])
            ds.is_little_endian = True
            ds.is_implicit_VR = False
            path = os.path.join(folder, "s%d" % series_number, "%d.dcm" % instance)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            ds.save_as(path, write_like_original=False)
    for uid in sorted(originals):
        print(uid)


def walk(ds):
    for element in ds:
        yield element
        if element.VR == "SQ":
            for item in element.value:
                yield from walk(item)


def action_faults(ds, where, originals):
    faults = []
    for keyword, action in ACTIONS.items():
        present = keyword in ds
        value = ds.get(keyword) if present else None
        text = "" if value is None else str(value)
        if action == "X" and present:
            faults.append("%s: %s kept, not removed" % (where, keyword))
        elif action == "Z" and (not present or text != ""):
            faults.append("%s: %s not emptied: %r" % (where, keyword, text if present else "absent"))
        elif action == "D" and (not present or text in ("", NAME, ID, NAME + " " + ID, "Jane " + ID)):
            faults.append("%s: %s not a dummy: %r" % (where, keyword, text if present else "absent"))
        elif action == "U" and (not present or text in originals or not text):
            faults.append("%s: %s without a new UID" % (where, keyword))
    return faults


def sha1_text(text):
    return hashlib.sha1(text.encode()).hexdigest().upper()


def path_faults(folder, originals):
    """Folders, files and index values that name an original UID or its
    SHA-1 text."""
    traced = set(originals) | {sha1_text(uid) for uid in originals}
    faults = []
    for root, directories, names in os.walk(folder):
        for name in directories + names:
            stem = os.path.splitext(name)[0]
            if name in traced or stem in traced:
                faults.append("path %s names an original UID" % os.path.join(os.path.relpath(root, folder), name))
    for name in os.listdir(folder):
        if not name.endswith(".xml"):
            continue
        for element in ElementTree.parse(os.path.join(folder, name)).iter():
            for attribute, value in element.attrib.items():
                for part in value.replace("/", "\\").split("\\"):
                    if os.path.splitext(part)[0] in traced:
                        faults.append("%s: %s %s=%r names an original UID" % (name, element.tag, attribute, value))
    return faults


def text_of(ds, keyword):
    value = ds.get(keyword)
    return "" if value is None else str(value)


def index_faults(folder):
    """Index texts that differ from the files they name."""
    faults = []
    for name in os.listdir(folder):
        if not name.endswith(".xml"):
            continue
        patient = ElementTree.parse(os.path.join(folder, name)).getroot()
        for study in patient.iter("Study"):
            for series in study:
                for image in series:
                    path = os.path.join(folder, *image.get("Filename", "").split("\\"))
                    ds = pydicom.dcmread(path)
                    for element, keywords in ((patient, ("PatientID", "PatientName", "PatientSex", "PatientAge")),
                                              (study, ("StudyInstanceUID", "StudyDate", "StudyTime",
                                                       "StudyDescription", "StudyID", "AccessionNumber")),
                                              (series, ("SeriesNumber", "SeriesDate", "SeriesTime", "Modality",
                                                        "SeriesDescription", "PatientPosition"))):
                        for keyword in keywords:
                            if element.get(keyword) != text_of(ds, keyword):
                                faults.append("%s: %s %s=%r, the file %r" % (name, element.tag, keyword,
                                                                           element.get(keyword), text_of(ds, keyword)))
    return faults


def check(folder, originals_path, description, patient_id):
    originals = set(open(originals_path).read().split())
    faults = []
    sops = {}
    references = []
    series_of_study = set()
    for root, _, names in os.walk(folder):
        for name in names:
            if not name.endswith(".dcm"):
                continue
            path = os.path.join(root, name)
            ds = pydicom.dcmread(path)
            where = os.path.relpath(path, folder)
            for element in walk(ds):
                if element.tag.is_private:
                    faults.append("%s: private element %s" % (where, element.tag))
                if element.VR == "PN" and element.tag != 0x00100010 and element.value not in (None, "", DUMMY):
                    faults.append("%s: person name %s = %s" % (where, element.tag, element.value))
                if element.VR != "SQ":
                    text = str(element.value)
                    if "Doe" in text or "Jane" in text or ID in text:
                        faults.append("%s: %s holds %s" % (where, element.tag, text))
                if element.VR == "UI":
                    values = element.value if isinstance(element.value, list) else [element.value]
                    for uid in values:
                        if str(uid) in originals:
                            faults.append("%s: original UID in %s" % (where, element.tag))
            meta_uid = ds.file_meta.MediaStorageSOPInstanceUID
            if meta_uid in originals or meta_uid != ds.SOPInstanceUID:
                faults.append("%s: meta SOP Instance UID %s" % (where, meta_uid))
            if ds.get("PatientIdentityRemoved") != "YES":
                faults.append("%s: Patient Identity Removed is %r" % (where, ds.get("PatientIdentityRemoved")))
            if not ds.get("DeidentificationMethod"):
                faults.append("%s: no De-identification Method" % where)
            faults.extend(action_faults(ds, where, originals))
            element = ds["PatientName"]
            if element.VM != 1 or str(element.value) != description.replace("\\", "/"):
                faults.append("%s: Patient's Name %r of VM %d" % (where, str(element.value), element.VM))
            if ds.get("PatientID") != patient_id:
                faults.append("%s: Patient ID %r" % (where, ds.get("PatientID")))
            sops[ds.SOPInstanceUID] = (ds.SeriesInstanceUID, ds.InstanceNumber)
            series_of_study.add((ds.StudyInstanceUID, ds.SeriesInstanceUID, ds.FrameOfReferenceUID))
            for item in ds.get("ReferencedImageSequence", []):
                references.append((where, ds.InstanceNumber, item.ReferencedSOPInstanceUID))
    if len(sops) != 6:
        faults.append("%d distinct SOP Instance UIDs, not 6" % len(sops))
    if len({s[0] for s in series_of_study}) != 1 or len({s[2] for s in series_of_study}) != 1:
        faults.append("the files do not share one study and frame of reference: %r" % series_of_study)
    if len({s[1] for s in series_of_study}) != 2:
        faults.append("not two series: %r" % series_of_study)
    if len(references) != 3:
        faults.append("%d references, not 3" % len(references))
    first_series = {uid: value for uid, value in sops.items()}
    for where, instance, uid in references:
        target = first_series.get(uid)
        if target is None or target[1] != instance:
            faults.append("%s: reference %s does not reach instance %d of the first series" % (where, uid, instance))
    faults.extend(path_faults(folder, originals))
    faults.extend(index_faults(folder))
    print("\n".join(faults) if faults else "ok")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
