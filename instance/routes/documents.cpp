#include "routes/documents.h"

#include "routes/imprimes.h"
#include "routes/pdf_texte.h"

#include "catalogue/ressources.h"
#include "donnees/lignes.h"
#include "regles/ordre_eleves.h"
#include "routes/decisions_interne.h"
#include "serveur/acces.h"
#include "socle/compte_fr.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

namespace instance {

namespace {

const Json& cle(const Json& ligne, const std::string& nom) {
    static const Json nul;
    if (!ligne.is_object()) return nul;
    const auto it = ligne.find(nom);
    return it == ligne.end() ? nul : *it;
}

// A value as the document writes it.
std::string lisible(const Json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "oui" : "non";
    if (v.is_number()) return v.dump();
    return "";
}

constexpr std::size_t LIGNES_PAR_PAGE = 44;

// The display text of a catalogue row for the document: its naming field.
std::string nom_de(const ressources::Ressource& r, const Json& ligne) {
    const std::string n = lisible(cle(ligne, r.libelle_ligne.toStdString()));
    return n.empty() ? lisible(cle(ligne, "id")) : n;
}

// A column's value as the document writes it: a whole amount or count in French figures, its
// digits grouped by three with a narrow no-break space (« 225 000 »); a year, a month, a rank or
// a number of its own keeps its digits together.
std::string lisible_de_colonne(const QString& colonne, const Json& v) {
    static const QRegularExpression sans_groupes(
        QStringLiteral("(^|_)(annee|mois|ordre|rang|numero|jour|code|matricule|telephone)($|_)"));
    if (!v.is_number() || sans_groupes.match(colonne).hasMatch()) return lisible(v);
    const double x = v.get<double>();
    if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) >= 9.0e15) return lisible(v);
    return compte_fr::entier(static_cast<qint64>(x)).toStdString();
}

// The lines of a row: each column of the catalogue with its value.
std::vector<std::string> lignes_de(const ressources::Ressource& r, const Json& ligne) {
    std::vector<std::string> l;
    for (const auto& [k, titre] : r.colonnes) {
        const std::string v = lisible_de_colonne(k, cle(ligne, k.toStdString()));
        if (!v.empty()) l.push_back(titre.toStdString() + " : " + v);
    }
    return l;
}

// A whole amount grouped by three with a space ("—" for what is not a number).
std::string montant(const Json& v) {
    double x = 0;
    if (v.is_number())
        x = v.get<double>();
    else if (v.is_string()) {
        try {
            x = std::stod(v.get<std::string>());
        } catch (...) {
            return "—";
        }
    } else
        return "—";
    if (!std::isfinite(x)) return "—";
    std::string chiffres = std::to_string(static_cast<long long>(std::llround(std::fabs(x))));
    for (int i = static_cast<int>(chiffres.size()) - 3; i > 0; i -= 3)
        chiffres.insert(static_cast<std::size_t>(i), " ");
    return (x < 0 && std::llround(std::fabs(x)) != 0 ? "-" : "") + chiffres;
}

// A payslip's document: the catalogue's columns, then its stored lines, then its totals.
std::vector<std::string> lignes_de_la_fiche(const ressources::Ressource& r, const Json& fiche) {
    std::vector<std::string> l = lignes_de(r, fiche);
    const Json& stockees = cle(fiche, "lignes");
    if (stockees.is_array() && !stockees.empty()) {
        l.push_back("");
        for (const Json& ligne : stockees) {
            if (!ligne.is_object()) continue;
            const bool gain = lisible(cle(ligne, "nature")) == "gain";
            const Json& somme = gain ? cle(ligne, "montant") : cle(ligne, "montant_salarial");
            std::string texte = lisible(cle(ligne, "libelle")) + " : " + (gain ? "" : "−") + montant(somme);
            if (!gain && cle(ligne, "montant_patronal").is_number() && cle(ligne, "montant_patronal") != 0)
                texte += " (part employeur " + montant(cle(ligne, "montant_patronal")) + ")";
            l.push_back(texte);
        }
    }
    l.push_back("");
    // The gross holds the bonus paid with the salary.
    l.push_back("Brut : " + montant(cle(fiche, "montant_brut")));
    l.push_back("Retenues : −" + montant(cle(fiche, "retenues")));
    l.push_back("Cotisations patronales : " + montant(cle(fiche, "montant_cotisation_patronale")));
    l.push_back("Net à payer : " + montant(cle(fiche, "montant_net")));
    return l;
}

Reponse en_pdf(std::string corps) {
    Reponse rep;
    rep.corps = std::move(corps);
    rep.type = "application/pdf";
    return rep;
}

// The documents drawn by the renderer: a pupil's card, a report card, a delivered certificate
// (from the school's templates), a payment's receipt and a class's sheet. The others keep their
// small PDF.
bool rendu(const std::string& nom) {
    return nom == "eleves" || nom == "bulletins" || nom == "documents-delivres" || nom == "encaissements" ||
           nom == "classes";
}

// The lines of a row's small PDF: its columns, a payslip's lines and totals.
std::vector<std::string> lignes_du_document(const ressources::Ressource& r, const Json& ligne) {
    if (r.nom == QStringLiteral("fiches-paie")) return lignes_de_la_fiche(r, ligne);
    return lignes_de(r, ligne);
}

QList<rendu_modele::Feuille> feuilles_de(Services& s, const std::string& nom, const Json& ligne) {
    if (nom == "eleves") return {imprimes::carte(s, ligne)};
    if (nom == "bulletins") return {imprimes::bulletin(s, ligne)};
    if (nom == "encaissements") return {imprimes::recu(s, ligne)};
    if (nom == "classes") return imprimes::fiche_de_classe(s, ligne);
    return {imprimes::document_delivre(s, ligne)};
}

// The instance's lock for a rendered document's reading (its route runs outside it), none for
// the others (their route runs under it).
std::unique_lock<std::mutex> lecture(Services& s, bool rendu_) {
    return rendu_ ? std::unique_lock<std::mutex>(s.verrou) : std::unique_lock<std::mutex>();
}

// The pupil's report card of the current term (the term that holds today, else the last one
// begun), else the pupil's latest; none when the pupil has no report card.
std::optional<Json> bulletin_courant(Services& s, const std::string& eleve, const std::string& aujourdhui) {
    std::vector<std::pair<std::string, Json>> faits;  // (term's start, card)
    std::string courant;
    for (const Json& b : s.lignes.referencants("bulletins", "eleve", false, eleve)) {
        const auto p = s.lignes.lire("periodes", texte_id(cle(b, "periode")));
        const std::string debut = p ? lisible(cle(*p, "date_debut")) : std::string();
        const std::string fin = p ? lisible(cle(*p, "date_fin")) : std::string();
        if (!debut.empty() && debut <= aujourdhui && (fin.empty() || aujourdhui <= fin)) courant = debut;
        faits.emplace_back(debut, b);
    }
    if (faits.empty()) return std::nullopt;
    std::sort(faits.begin(), faits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [debut, b] : faits)
        if (debut == courant) return b;
    for (auto it = faits.rbegin(); it != faits.rend(); ++it)
        if (it->first <= aujourdhui) return it->second;
    return faits.back().second;
}

}  // namespace

std::string pdf_simple(const std::string& titre, const std::vector<std::string>& lignes) {
    pdf_texte::Page page = {{56, 786, 16, titre}};
    double y = 756;
    for (std::size_t i = 0; i < lignes.size() && i < LIGNES_PAR_PAGE; ++i, y -= 16) {
        const std::string t = i + 1 == LIGNES_PAR_PAGE && lignes.size() > LIGNES_PAR_PAGE ? "…" : lignes[i];
        page.push_back({56, y, 11, t});
    }
    return pdf_texte::document({page}, titre);
}

namespace routes {

void documents(Routeur& routeur, Services& s) {
    static const QRegularExpression cles_du_groupe(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    for (const ressources::Ressource& entree : ressources::CATALOGUE()) {
        const ressources::Ressource* r = &entree;
        const std::string nom = entree.nom.toStdString();
        if (!entree.pdf.isEmpty()) {
            const bool rendu_ = rendu(nom);
            routeur.ajouter(
                "GET", entree.pdf.toStdString(),
                [&s, r, nom, rendu_](Requete& requete) {
                    QList<rendu_modele::Feuille> feuilles;
                    {
                        const auto g = lecture(s, rendu_);
                        if (!requete.compte->peut_lire(nom)) throw refus::simple(403, lecture_refusee(nom));
                        const std::string id = requete.segment("id");
                        const auto ligne = s.lignes.lire(nom, id);
                        const std::string ecole = ligne ? texte_id(cle(*ligne, "ecole")) : std::string();
                        if (!ligne || (!ecole.empty() && r->par_ecole && !requete.compte->dans_le_perimetre(ecole)))
                            throw refus::simple(404, "Aucun document pour « " + id + " » dans « " + nom + " ».");
                        if (!rendu_)
                            return en_pdf(pdf_simple(r->titre.toStdString() + " · " + nom_de(*r, *ligne),
                                                     lignes_du_document(*r, *ligne)));
                        feuilles.append(feuilles_de(s, nom, *ligne));
                    }
                    return en_pdf(imprimes::pdf(feuilles));
                },
                false, !rendu_);
        }
        if (!entree.pdf_groupe.isEmpty()) {
            const QString chemin = entree.pdf_groupe.section(QLatin1Char('?'), 0, 0);
            std::vector<std::string> cles;
            for (auto it = cles_du_groupe.globalMatch(entree.pdf_groupe); it.hasNext();)
                cles.push_back(it.next().captured(1).toStdString());
            const bool rendu_ = rendu(nom);
            routeur.ajouter(
                "GET", chemin.toStdString(),
                [&s, r, nom, cles, rendu_](Requete& requete) {
                    QList<rendu_modele::Feuille> feuilles;
                    {
                        const auto g = lecture(s, rendu_);
                        if (!requete.compte->peut_lire(nom)) throw refus::simple(403, lecture_refusee(nom));
                        Json champs = Json::object();
                        for (const std::string& k : cles)
                            if (requete.param(k).empty()) champs[k] = Json::array({"Ce paramètre est obligatoire."});
                        if (!champs.empty()) throw refus::champs(std::move(champs));
                        // The rows of the group: those whose keys hold the values asked.
                        std::vector<Json> membres =
                            s.lignes.referencants(nom, cles.front(), false, requete.param(cles.front()));
                        std::erase_if(membres, [&](const Json& l) {
                            for (const std::string& k : cles)
                                if (texte_id(cle(l, k)) != requete.param(k)) return true;
                            const std::string ecole = texte_id(cle(l, "ecole"));
                            return !ecole.empty() && r->par_ecole && !requete.compte->dans_le_perimetre(ecole);
                        });
                        if (membres.empty())
                            throw refus::simple(404, "Aucun document pour ce groupe dans « " + nom + " ».");
                        if (!rendu_) {
                            std::string titre =
                                (r->pdf_groupe_libelle.isEmpty() ? r->titre : r->pdf_groupe_libelle).toStdString();
                            for (const std::string& k : cles) {
                                std::string libelle = lisible(cle(membres.front(), k + "_nom"));
                                titre += " · " + (libelle.empty() ? requete.param(k) : libelle);
                            }
                            std::vector<std::string> lignes;
                            for (const Json& l : membres) lignes.push_back(nom_de(*r, l));
                            return en_pdf(pdf_simple(titre, lignes));
                        }
                        // One page per pupil, in the class's one order (surname, then first
                        // name, under the French collation), as on its sheet.
                        std::vector<std::pair<Json, Json>> par_eleve;  // (the pupil's row, the member)
                        for (Json& l : membres) {
                            std::optional<Json> eleve;
                            if (nom != "eleves") eleve = s.lignes.lire("eleves", texte_id(cle(l, "eleve")));
                            par_eleve.emplace_back(eleve ? *eleve : l, std::move(l));
                        }
                        std::stable_sort(par_eleve.begin(), par_eleve.end(), [](const auto& a, const auto& b) {
                            return ordre_eleves::avant(a.first, b.first);
                        });
                        for (const auto& [eleve, l] : par_eleve) feuilles.append(feuilles_de(s, nom, l));
                    }
                    return en_pdf(imprimes::pdf(feuilles));
                },
                false, !rendu_);
        }
    }

    // The pupil record's report card: the current term's.
    routeur.ajouter(
        "GET", "/eleves/{id}/bulletin/",
        [&s](Requete& requete) {
            QList<rendu_modele::Feuille> feuilles;
            {
                const std::lock_guard<std::mutex> g(s.verrou);
                if (!requete.compte->peut_lire("bulletins")) throw refus::simple(403, lecture_refusee("bulletins"));
                const std::string id = requete.segment("id");
                const auto eleve = s.lignes.lire("eleves", id);
                const std::string ecole = eleve ? texte_id(cle(*eleve, "ecole")) : std::string();
                if (!eleve || (!ecole.empty() && !requete.compte->dans_le_perimetre(ecole)))
                    throw refus::simple(404, "Aucun élève « " + id + " » dans votre périmètre.");
                const std::optional<Json> b = bulletin_courant(s, id, interne::aujourdhui(s, ecole));
                if (!b)
                    throw refus::simple(404, "Aucun bulletin pour « " + lisible(cle(*eleve, "nom_complet")) + " ».");
                feuilles.append(imprimes::bulletin(s, *b));
            }
            return en_pdf(imprimes::pdf(feuilles));
        },
        false, false);
}

}  // namespace routes

}  // namespace instance
