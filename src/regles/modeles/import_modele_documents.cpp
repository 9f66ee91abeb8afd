// The paragraphs of a Word or OpenDocument text: the archive opened in memory through the guarded
// layer, its declared sizes added up before anything is inflated, one XML part read after the
// check for declarations, each paragraph of the named namespace one line.
#include "regles/modeles/import_modele.h"
#include "socle/litteral.h"

#include "regles/tableur/tableur_archives.h"

#include <QXmlStreamReader>

#include <vector>

namespace import_modele {

namespace {

using litteral::u;

[[noreturn]] void refuser(const char* phrase) { throw ImportImpossible(u(phrase)); }

const char* const PAS_OUVERT = "Ce document ne s'ouvre pas : il est peut-être endommagé.";
const char* const VOLUMINEUX = "Ce document est anormalement volumineux une fois ouvert.";
const char* const DECLARATIONS = "Ce document contient des déclarations que Mirevo ne lit pas.";
const char* const ENDOMMAGE = "Ce document est endommagé.";

// What the lines may hold in all, in UTF-16 units (a paragraph nested in another gives its text
// twice): far beyond any real document, it bounds a hostile one.
constexpr qint64 UNITES_MAX = 32LL * 1024 * 1024;
// What one line costs beside its text.
constexpr qint64 COUT_LIGNE = 16;

// The content of the part, or the sentence that refuses the archive.
QByteArray partie_de(const QByteArray& octets, const QString& partie) {
    try {
        const tableur::Archive archive(octets, tableur::Sorte::document);
        qint64 total = 0;
        for (const QString& nom : archive.noms()) total += archive.taille_declaree(nom);
        if (total > OCTETS_DEPLIES_MAX) refuser(VOLUMINEUX);
        if (!archive.contient(partie)) refuser(PAS_OUVERT);
        try {
            return archive.lire(partie);
        } catch (const tableur::ArchiveEndommagee&) {
            refuser(PAS_OUVERT);
        } catch (const FichierIllisible& e) {
            // The layer's own weight guard (a member swelling far past its compressed data).
            if (e.message() == tableur::phrase_trop_lourde(tableur::Sorte::document)) refuser(VOLUMINEUX);
            throw ImportImpossible(e.message());
        }
    } catch (const tableur::ArchiveEndommagee&) {
        refuser(PAS_OUVERT);
    } catch (const tableur::MembreAbsent&) {
        refuser(PAS_OUVERT);
    } catch (const FichierIllisible& e) {
        throw ImportImpossible(e.message());
    }
}

}  // namespace

QString _paragraphes(const QByteArray& octets, const QString& partie, const QString& espace, const QString& paragraphe,
                     const std::optional<QString>& morceau) {
    const QByteArray contenu = partie_de(octets, partie);
    if (!tableur::sans_declarations(contenu)) refuser(DECLARATIONS);

    // Each open element: whether it is a paragraph, whether it is a text element still before its
    // first child element.
    struct Ouvert {
        bool paragraphe = false;
        bool morceau_avant_enfant = false;
    };
    std::vector<Ouvert> ouverts;
    std::vector<qsizetype> paragraphes_ouverts;  // indexes into `lignes`
    QStringList lignes;
    qint64 unites = 0;
    tableur::FluxXml flux(contenu, tableur::Sorte::document);
    try {
        while (true) {
            const QXmlStreamReader::TokenType t = flux.suivant();
            if (t == QXmlStreamReader::EndDocument) break;
            QXmlStreamReader& x = flux.lecteur();
            if (t == QXmlStreamReader::StartElement) {
                if (!ouverts.empty()) ouverts.back().morceau_avant_enfant = false;
                const bool dans_espace = x.namespaceUri() == espace;
                Ouvert o;
                if (dans_espace && x.name() == paragraphe) {
                    o.paragraphe = true;
                    paragraphes_ouverts.push_back(lignes.size());
                    lignes.append(QString());
                    if ((unites += COUT_LIGNE) > UNITES_MAX) refuser(VOLUMINEUX);
                }
                o.morceau_avant_enfant = morceau && dans_espace && x.name() == *morceau;
                ouverts.push_back(o);
            } else if (t == QXmlStreamReader::EndElement) {
                if (!ouverts.empty()) {
                    if (ouverts.back().paragraphe && !paragraphes_ouverts.empty()) paragraphes_ouverts.pop_back();
                    ouverts.pop_back();
                }
            } else if (t == QXmlStreamReader::Characters && !paragraphes_ouverts.empty()) {
                const bool pris = morceau ? (!ouverts.empty() && ouverts.back().morceau_avant_enfant) : true;
                if (!pris) continue;
                const QStringView texte = x.text();
                unites += texte.size() * static_cast<qint64>(paragraphes_ouverts.size());
                if (unites > UNITES_MAX) refuser(VOLUMINEUX);
                for (const qsizetype i : paragraphes_ouverts) lignes[i].append(texte);
            }
        }
    } catch (const tableur::ArchiveEndommagee&) {
        refuser(ENDOMMAGE);
    } catch (const FichierIllisible&) {
        refuser(DECLARATIONS);
    }
    return lignes.join(QLatin1Char('\n'));
}

}  // namespace import_modele
