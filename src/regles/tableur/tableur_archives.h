#pragma once
// The guarded reading of outside archives and of their XML parts.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include "socle/erreurs.h"

#include <memory>
#include <utility>

namespace tableur {

// ---- Outside archives and their XML parts ----
//
// Every workbook or document brought from outside is untrusted: it is read in memory (nothing of
// it is written to disk), its sizes are taken from the central directory before anything is
// inflated, and its XML parts are read as streams, never as trees, after a check that they declare
// no document type and no entity.

// The largest uncompressed size of one part (200 MiB); a part of exactly this size is read.
inline constexpr qint64 OCTETS_MAX_PAR_PARTIE = 209715200;
// More entries than this is not a workbook or a document but damage.
inline constexpr int ENTREES_MAX = 10000;
// A member declaring more than this and more than GONFLEMENT_MAX times its compressed size is
// refused as too heavy.
inline constexpr qint64 OCTETS_SANS_RAPPORT = 1024 * 1024;
inline constexpr qint64 GONFLEMENT_MAX = 500;
// Elements nested deeper than this are damage.
inline constexpr int PROFONDEUR_MAX = 256;

// What the archive is to the person who brought it, for the sentences: a workbook (« Ce
// classeur… ») or a document (« Ce document… »).
enum class Sorte { classeur, document };

// The archive, or one of its parts, is damaged: a file that cannot be read (a FichierIllisible,
// so that a reader may put its own sentence in its place).
class ArchiveEndommagee : public FichierIllisible {
public:
    using FichierIllisible::FichierIllisible;
};

// The archive holds no member of that name: distinct from FichierIllisible, so that a reader
// treats an optional part as absent.
class MembreAbsent : public Erreur {
public:
    explicit MembreAbsent(const QString& nom);
    QString nom;
};

QString phrase_endommagee(Sorte sorte);
QString phrase_trop_lourde(Sorte sorte);
QString phrase_chemins(Sorte sorte);
QString phrase_declarations(Sorte sorte);

// One member of an archive read as a stream (see `Archive::flux`): never more than its declared
// size, a failed read (its checksum included) or data past or short of that size leaving it
// `en_panne`, and reading nothing more.
class MembreEnFlux : public QIODevice {
public:
    MembreEnFlux(void* fichier, qint64 declaree);
    ~MembreEnFlux() override;
    bool isSequential() const override { return true; }
    bool en_panne() const { return panne_; }
    // Reads what is left of the member, so that its end (and its checksum) is checked; true when
    // the member was sound.
    bool finir();

protected:
    qint64 readData(char* donnees, qint64 max) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void* fichier_;
    qint64 declaree_;
    qint64 lus_ = 0;
    bool panne_ = false;
    bool fin_ = false;
};

// A ZIP archive opened over bytes held in memory. Opening refuses bytes that are no readable
// archive and more than ENTREES_MAX entries (damage), and entry names holding "..", a leading
// "/", a backslash or a control character, or repeating another name (the paths sentence).
class Archive {
public:
    explicit Archive(QByteArray octets, Sorte sorte = Sorte::classeur);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    Sorte sorte() const { return sorte_; }
    // The members' names, in the central directory's order.
    const QStringList& noms() const { return noms_; }
    bool contient(const QString& nom) const;
    // The uncompressed size the central directory declares; MembreAbsent when there is no such
    // member.
    qint64 taille_declaree(const QString& nom) const;
    // The member's whole content, never more than its declared size: the weight sentence for a
    // size beyond OCTETS_MAX_PAR_PARTIE or an abnormal compression ratio (nothing inflated);
    // damage when the data inflates past or short of the declared size, or when the ZIP reader
    // fails (checksum included); MembreAbsent for a name it does not hold.
    QByteArray lire(const QString& nom) const;
    // The member as a stream, inflated as it is read, under the same guards as `lire`: the weight
    // sentence and MembreAbsent at once, damage (`MembreEnFlux::en_panne`) as the data comes. The
    // archive outlives the stream.
    std::unique_ptr<MembreEnFlux> flux(const QString& nom) const;

private:
    // The member's index after the checks of its declared sizes, and its declared size.
    std::pair<qint64, qint64> membre_lisible(const QString& nom) const;

    QByteArray octets_;  // held for the archive's whole life: libzip reads them in place
    Sorte sorte_;
    void* zip_ = nullptr;
    QStringList noms_;
};

// Whether the XML document declares no document type and no entity and refers to no external
// entity (false at the first DTD token). A malformed document is true: its reading refuses it.
// Never fails.
bool sans_declarations(const QByteArray& contenu);

// One XML part of the archive, guarded: `Archive::lire`, then the declarations sentence when
// `sans_declarations` is false.
QByteArray _partie(const Archive& archive, const QString& nom);

// A guarded XML part read as a stream, with the depth of the current element: `suivant` gives
// the next token, and throws ArchiveEndommagee when the XML is malformed, written in an encoding
// the reader does not know (other than UTF-8, UTF-16, UTF-32 or Latin-1), or nested deeper than
// PROFONDEUR_MAX. `EndDocument` once the part is read whole.
class FluxXml {
public:
    FluxXml(const QByteArray& contenu, Sorte sorte = Sorte::classeur);
    // Over a member read as a stream: its damage is the part's (ArchiveEndommagee). `EndDocument`
    // once the member is read whole and found sound.
    FluxXml(MembreEnFlux& membre, Sorte sorte = Sorte::classeur);
    QXmlStreamReader::TokenType suivant();
    QXmlStreamReader& lecteur() { return lecteur_; }
    int profondeur() const { return profondeur_; }

private:
    QXmlStreamReader lecteur_;
    Sorte sorte_;
    MembreEnFlux* membre_ = nullptr;
    int profondeur_ = 0;
};

}  // namespace tableur
