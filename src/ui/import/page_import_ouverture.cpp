// The import page as the resource screen opens it, given what the screen knows (its mirror,
// rights, queue), and its registration among the pages a resource screen opens.
#include "ui/import/page_import.h"

#include "api/capacites.h"
#include "api/client.h"
#include "regles/importation/importation.h"
#include "regles/importation/importation_offre.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/importation_ecrivain.h"
#include "ui/ressource/pages_ouvertes.h"
#include "ui/ressource/ressource.h"

namespace page_import {

namespace {

// The open year of the school `connu` reads, none when it has none.
QString annee_ouverte(importation::Connu& connu) {
    for (const Json& a : connu.annees())
        if (valeurs::champ(a, "est_active") == Json(true)) return valeurs::texte_de(a, "id");
    return {};
}

PageImport* ouvrir(ressource::EcranRessource& ecran) {
    if (!ecran.miroir || !ecran.file) return nullptr;
    const QString ecole = ecran.client ? ecran.client->ecole : QString();
    auto connu = std::make_shared<importation::Connu>(*ecran.miroir, ecole);
    importation::Droits d;
    if (ecran.droits) d = *ecran.droits;
    const int revision = ecran.capacites ? ecran.capacites->revision : 0;
    const QList<const importation::Descripteur*> offre =
        importation::moteurs_offerts(ecran.ressource.nom, *connu, d, revision);
    page_import::Descripteurs offerts(offre.begin(), offre.end());
    if (offerts.empty()) {
        ecran.dire(page_import::SANS_IMPORT, QStringLiteral("erreur"));
        return nullptr;
    }
    const QString annee = annee_ouverte(*connu);
    importation::Ecrire ecrire;
    std::shared_ptr<importation::Ecrivain> ecrivain;
    if (ecran.client) {
        ecrivain = std::make_shared<importation::Ecrivain>(*ecran.client, *ecran.file, *ecran.miroir);
        ecrire = [ecrivain](const importation::Ecriture& e) { return (*ecrivain)(e); };
    }
    auto* page = new page_import::PageImport(std::move(offerts), connu, ecrire, d, annee, &ecran);
    if (ecrivain) {
        // The rows the server gives back go into the mirror a few dozen lines at a time.
        page->autour_de_la_course = [ecrivain](bool avant) {
            if (avant) {
                ecrivain->par_lots(importation::LIGNES_PAR_LOT);
            } else {
                ecrivain->par_lots(0);
            }
        };
    }
    QObject::connect(page, &page_import::PageImport::termine, &ecran, [e = &ecran](const importation::Bilan& bilan) {
        const bool garde = e->file && e->file->nombre() > 0;
        Q_EMIT e->reseau(!garde, garde ? QStringLiteral("gardé sur ce poste") : QString());
        e->recharger();
        e->dire(QStringLiteral("Import : ") + bilan.phrase() + QStringLiteral("."),
                bilan.erreurs ? QStringLiteral("erreur") : QStringLiteral("info"));
        // What the server built from the lines it took (a family account per guardian) comes back
        // with a synchronisation, not with the answers to the writes.
        if (!garde && bilan.crees + bilan.mis_a_jour > 0) Q_EMIT e->synchronisation_voulue();
    });
    // The school chosen in the workspace changes while the page is open: the screen reads its
    // rows again, and the page follows that school.
    QObject::connect(&ecran, &ressource::EcranRessource::lignes_relues, page, [e = &ecran, page] {
        if (!e->client || !e->miroir || e->client->ecole == page->connu->ecole()) return;
        auto autre = std::make_shared<importation::Connu>(*e->miroir, e->client->ecole);
        const QString annee = annee_ouverte(*autre);
        page->suivre_l_ecole(std::move(autre), annee);
    });
    page->open();
    return page;
}

}  // namespace

void inscrire() {
    pages_ouvertes::inscrire(pages_ouvertes::IMPORT,
                             [](const pages_ouvertes::Depart& depart) { return ouvrir(depart.ecran); });
}

}  // namespace page_import
