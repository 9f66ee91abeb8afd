// CTest label: documents
// What the document tests read back of a PDF, and a small school in a mirror.
#pragma once

#include "socle/json.h"
#include "stockage/miroir.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QSizeF>
#include <QString>

#include <vector>

namespace essai_documents {

struct PdfLu {
    bool lisible = false;
    int pages = 0;
    QSizeF taille;       // of the first page, in points
    QStringList textes;  // of each page
    QString tout() const { return textes.join(QLatin1Char('\n')); }
};

// The PDF at `chemin` as QtPdf reads it, its texts with every run of blanks made one space.
inline PdfLu lire_pdf(const QString& chemin) {
    PdfLu lu;
    QPdfDocument document;
    if (document.load(chemin) != QPdfDocument::Error::None) return lu;
    lu.lisible = true;
    lu.pages = document.pageCount();
    if (lu.pages > 0) lu.taille = document.pagePointSize(0);
    for (int p = 0; p < lu.pages; ++p) lu.textes << document.getAllText(p).text().simplified();
    return lu;
}

// A school with one pupil enrolled in one class of one year, the ids as texts.
inline void poser_l_ecole(miroir::Miroir& miroir) {
    miroir.poser(QStringLiteral("ecoles"), std::vector<Json>{Json{{"id", "S1"},
                                                                  {"nom", "Collège Les Palmiers"},
                                                                  {"adresse", "Rue 12"},
                                                                  {"ville", "Abidjan"},
                                                                  {"telephone", "0102030405"},
                                                                  {"logo", "http://127.0.0.1:9/media/logo.png"}}});
    miroir.poser(QStringLiteral("annees-scolaires"), std::vector<Json>{Json{{"id", "A1"}, {"libelle", "2025-2026"}}});
    miroir.poser(QStringLiteral("classes"),
                 std::vector<Json>{Json{{"id", "C1"}, {"ecole", "S1"}, {"annee_scolaire", "A1"}, {"nom", "6e A"}}});
    miroir.poser(QStringLiteral("eleves"), std::vector<Json>{Json{{"id", "E1"},
                                                                  {"nom_complet", "Awa Traoré"},
                                                                  {"matricule", "E17"},
                                                                  {"classe", "C1"},
                                                                  {"photo", "http://127.0.0.1:9/media/awa.jpg"}}});
    miroir.poser(QStringLiteral("inscriptions"),
                 std::vector<Json>{
                     Json{{"id", "I1"}, {"eleve", "E1"}, {"classe", "C1"}, {"ecole", "S1"}, {"annee_scolaire", "A1"}}});
}

// The payment taken offline: what was typed, the enrolment's label and the local mark.
inline Json paiement_hors_ligne() {
    return Json{{"id", "P-local-1"},
                {"numero_recu", "12"},
                {"inscription", "I1"},
                {"montant", 125000},
                {"mode_paiement", "especes"},
                {"type_paiement", "inscription"},
                {"inscription_nom", "Awa Traoré · 6e A"},
                {"_local", true}};
}

}  // namespace essai_documents
