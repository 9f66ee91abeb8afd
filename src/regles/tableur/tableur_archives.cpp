// The guarded reading of outside archives and of their XML parts: sizes from the central
// directory before any inflation, reads bounded by the declared size, entry names checked, XML
// read as a stream after a check for declarations.
#include "regles/tableur/tableur_archives.h"
#include "socle/litteral.h"

#include <QSet>

#include <zip.h>

#include <algorithm>

namespace tableur {

namespace {

using litteral::u;

QString nom_de(Sorte sorte) { return sorte == Sorte::document ? u("Ce document") : u("Ce classeur"); }

zip_t* zip_de(void* z) { return static_cast<zip_t*>(z); }

// A name that could designate another place than a member of the archive, or hide a character.
bool nom_anormal(const QString& nom) {
    if (nom.isEmpty() || nom.startsWith(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')) ||
        nom.contains(QLatin1String("..")))
        return true;
    return std::any_of(nom.begin(), nom.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The XML encodings the stream reader decodes; any other is damage.
bool encodage_lu(const QString& declare) {
    if (declare.isEmpty()) return true;
    static const QSet<QString> LUS{u("utf-8"),   u("utf8"),       u("utf-16"),   u("utf-16le"),   u("utf-16be"),
                                   u("utf-32"),  u("utf-32le"),   u("utf-32be"), u("iso-8859-1"), u("latin1"),
                                   u("latin-1"), u("iso_8859-1"), u("l1")};
    return LUS.contains(declare.toLower());
}

}  // namespace

MembreAbsent::MembreAbsent(const QString& nom_)
    : Erreur(u("L'archive ne contient pas « ") + nom_ + u(" ».")),
      nom(nom_) {}

QString phrase_endommagee(Sorte sorte) { return nom_de(sorte) + u(" est endommagé : il n'est pas lu."); }
QString phrase_trop_lourde(Sorte sorte) {
    return nom_de(sorte) + u(" est anormalement lourd une fois ouvert : il n'est pas lu.");
}
QString phrase_chemins(Sorte sorte) {
    return nom_de(sorte) + u(" contient des chemins de fichiers anormaux : il n'est pas lu.");
}
QString phrase_declarations(Sorte sorte) {
    return nom_de(sorte) + u(" contient des déclarations que Mirevo ne lit pas.");
}

// ---- Archive ----

Archive::Archive(QByteArray octets, Sorte sorte) : octets_(std::move(octets)), sorte_(sorte) {
    zip_error_t erreur;
    zip_error_init(&erreur);
    zip_source_t* source =
        zip_source_buffer_create(octets_.constData(), static_cast<zip_uint64_t>(octets_.size()), 0, &erreur);
    zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &erreur) : nullptr;
    zip_error_fini(&erreur);
    if (!z) {
        if (source) zip_source_free(source);
        throw ArchiveEndommagee(phrase_endommagee(sorte_));
    }
    zip_ = z;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || n > ENTREES_MAX) {
        zip_discard(z);
        zip_ = nullptr;
        throw ArchiveEndommagee(phrase_endommagee(sorte_));
    }
    QSet<QString> vus;
    for (zip_int64_t i = 0; i < n; ++i) {
        // The bytes as stored are checked (a guessed code page would turn a control character into
        // a symbol); the name is then the one the archive's flags give.
        const char* brut = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        const char* lisible = brut ? zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS) : nullptr;
        const QString nom = lisible ? QString::fromUtf8(lisible) : QString();
        const bool repete = vus.contains(nom);
        if (!lisible || repete || nom_anormal(QString::fromLatin1(brut)) || nom_anormal(nom)) {
            zip_discard(z);
            zip_ = nullptr;
            throw FichierIllisible(phrase_chemins(sorte_));
        }
        vus.insert(nom);
        noms_ << nom;
    }
}

Archive::~Archive() {
    if (zip_) zip_discard(zip_de(zip_));
}

bool Archive::contient(const QString& nom) const { return noms_.contains(nom); }

qint64 Archive::taille_declaree(const QString& nom) const {
    const qsizetype rang = noms_.indexOf(nom);
    if (rang < 0) throw MembreAbsent(nom);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_de(zip_), static_cast<zip_uint64_t>(rang), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw ArchiveEndommagee(phrase_endommagee(sorte_));
    // Beyond what a signed size holds is beyond any cap.
    return st.size > static_cast<zip_uint64_t>(OCTETS_MAX_PAR_PARTIE) ? OCTETS_MAX_PAR_PARTIE + 1
                                                                      : static_cast<qint64>(st.size);
}

std::pair<qint64, qint64> Archive::membre_lisible(const QString& nom) const {
    const qsizetype rang = noms_.indexOf(nom);
    if (rang < 0) throw MembreAbsent(nom);
    zip_t* z = zip_de(zip_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(rang), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE))
        throw ArchiveEndommagee(phrase_endommagee(sorte_));
    if (st.size > static_cast<zip_uint64_t>(OCTETS_MAX_PAR_PARTIE)) throw FichierIllisible(phrase_trop_lourde(sorte_));
    const auto declaree = static_cast<qint64>(st.size);
    const auto comprimee = static_cast<qint64>(st.comp_size);
    // A member swelling far beyond its compressed data: refused before a byte is inflated.
    if (declaree > OCTETS_SANS_RAPPORT && declaree > GONFLEMENT_MAX * std::max<qint64>(comprimee, 1))
        throw FichierIllisible(phrase_trop_lourde(sorte_));
    return {rang, declaree};
}

std::unique_ptr<MembreEnFlux> Archive::flux(const QString& nom) const {
    const auto [rang, declaree] = membre_lisible(nom);
    zip_file_t* f = zip_fopen_index(zip_de(zip_), static_cast<zip_uint64_t>(rang), 0);
    if (!f) throw ArchiveEndommagee(phrase_endommagee(sorte_));
    return std::make_unique<MembreEnFlux>(f, declaree);
}

QByteArray Archive::lire(const QString& nom) const {
    const auto [rang, declaree] = membre_lisible(nom);
    zip_t* z = zip_de(zip_);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(rang), 0);
    if (!f) throw ArchiveEndommagee(phrase_endommagee(sorte_));
    QByteArray contenu;
    // Grown as the data comes, never past the declared size (plus one byte, to see an overflow).
    constexpr qint64 MORCEAU = 1 << 20;
    qint64 lus = 0;
    bool panne = false;
    while (true) {
        const qint64 reste = declaree + 1 - lus;
        if (reste <= 0) break;
        const qint64 pas = std::min(reste, MORCEAU);
        contenu.resize(static_cast<qsizetype>(lus + pas));
        const zip_int64_t r = zip_fread(f, contenu.data() + lus, static_cast<zip_uint64_t>(pas));
        if (r < 0) {
            panne = true;
            break;
        }
        if (r == 0) break;
        lus += r;
    }
    zip_fclose(f);
    if (panne || lus != declaree) throw ArchiveEndommagee(phrase_endommagee(sorte_));
    contenu.resize(static_cast<qsizetype>(lus));
    return contenu;
}

// ---- A member as a stream ----

MembreEnFlux::MembreEnFlux(void* fichier, qint64 declaree) : fichier_(fichier), declaree_(declaree) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MembreEnFlux::~MembreEnFlux() { zip_fclose(static_cast<zip_file_t*>(fichier_)); }

qint64 MembreEnFlux::readData(char* donnees, qint64 max) {
    if (panne_) return -1;
    if (fin_ || max <= 0) return 0;
    // One byte past the declared size is asked for, to see an overflow.
    const qint64 pas = std::min(max, declaree_ + 1 - lus_);
    const zip_int64_t r = zip_fread(static_cast<zip_file_t*>(fichier_), donnees, static_cast<zip_uint64_t>(pas));
    if (r < 0 || lus_ + r > declaree_ || (r == 0 && lus_ != declaree_)) {
        panne_ = true;
        return -1;
    }
    if (r == 0) fin_ = true;
    lus_ += r;
    return r;
}

bool MembreEnFlux::finir() {
    char tampon[16384];
    while (!panne_ && !fin_) {
        if (readData(tampon, sizeof tampon) < 0) break;
    }
    return !panne_;
}

// ---- XML ----

bool sans_declarations(const QByteArray& contenu) {
    // A declaration only stands before the root element: the document is given piece by piece, so
    // that only its prolog is decoded, and the answer comes at the root's start.
    constexpr qsizetype MORCEAU = 1 << 16;
    QXmlStreamReader lecteur;
    qsizetype donne = 0;
    const auto nourrir = [&] {
        const qsizetype n = std::min(MORCEAU, contenu.size() - donne);
        lecteur.addData(contenu.mid(donne, n));
        donne += n;
    };
    nourrir();
    while (true) {
        const QXmlStreamReader::TokenType t = lecteur.readNext();
        // Any document type declaration, with or without an internal subset, entity declarations
        // and external references included.
        if (t == QXmlStreamReader::DTD) return false;
        if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndDocument) return true;
        if (t == QXmlStreamReader::Invalid) {
            if (lecteur.error() != QXmlStreamReader::PrematureEndOfDocumentError || donne >= contenu.size())
                return true;
            nourrir();
        }
    }
}

QByteArray _partie(const Archive& archive, const QString& nom) {
    QByteArray contenu = archive.lire(nom);
    if (!sans_declarations(contenu)) throw FichierIllisible(phrase_declarations(archive.sorte()));
    return contenu;
}

FluxXml::FluxXml(const QByteArray& contenu, Sorte sorte) : lecteur_(contenu), sorte_(sorte) {}

FluxXml::FluxXml(MembreEnFlux& membre, Sorte sorte) : lecteur_(&membre), sorte_(sorte), membre_(&membre) {}

QXmlStreamReader::TokenType FluxXml::suivant() {
    const QXmlStreamReader::TokenType t = lecteur_.readNext();
    switch (t) {
    case QXmlStreamReader::Invalid: throw ArchiveEndommagee(phrase_endommagee(sorte_));
    case QXmlStreamReader::EndDocument:
        if (membre_ && !membre_->finir()) throw ArchiveEndommagee(phrase_endommagee(sorte_));
        break;
    case QXmlStreamReader::StartDocument:
        if (!encodage_lu(lecteur_.documentEncoding().toString())) throw ArchiveEndommagee(phrase_endommagee(sorte_));
        break;
    case QXmlStreamReader::DTD:
        // A part that was not guarded: still never expanded.
        throw FichierIllisible(phrase_declarations(sorte_));
    case QXmlStreamReader::StartElement:
        if (++profondeur_ > PROFONDEUR_MAX) throw ArchiveEndommagee(phrase_endommagee(sorte_));
        break;
    case QXmlStreamReader::EndElement: --profondeur_; break;
    default: break;
    }
    return t;
}

}  // namespace tableur
