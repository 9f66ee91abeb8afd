#include "routes/imprimes.h"
#include "socle/litteral.h"

#include "routes/decisions_interne.h"

#include "donnees/lignes.h"
#include "regles/modeles/mise_en_page.h"
#include "regles/modeles/valeurs_modeles.h"
#include "socle/valeurs.h"

#include <QByteArray>
#include <QDate>
#include <QImage>

#include <algorithm>
#include <map>
#include <mutex>

namespace instance::imprimes {

namespace {

using interne::cle;
using interne::ou;
using interne::texte;

using litteral::u;
QString q(const std::string& t) { return QString::fromStdString(t); }

Json ligne(Services& s, const char* nom, const std::string& id) {
    if (id.empty()) return Json::object();
    std::optional<Json> l = s.lignes.lire(nom, id);
    return l && l->is_object() ? std::move(*l) : Json::object();
}

// "2026-03-15" as 15/03/2026; "" for anything else.
QString date_fr(const std::string& iso) {
    const QDate d = QDate::fromString(q(iso.substr(0, std::min<std::size_t>(10, iso.size()))), Qt::ISODate);
    return d.isValid() ? d.toString(u("dd/MM/yyyy")) : QString();
}

// The values of an object of texts, as the renderer takes them.
void ajouter(QMap<QString, QString>& valeurs, const Json& objet) {
    for (auto it = objet.begin(); it != objet.end(); ++it)
        valeurs.insert(q(it.key()),
                       it.value().is_string() ? q(it.value().get<std::string>()) : valeurs::texte_ou_vide(it.value()));
}

QImage image(Services& s, const char* nom, const std::string& id, const char* fichier) {
    const std::optional<std::string> octets = image_de_la_ligne(s, nom, id, fichier);
    if (!octets) return QImage();
    return QImage::fromData(QByteArray::fromStdString(*octets));
}

// The school, pupil and schooling values of a pupil, today's date, and the logo and photo.
struct Eleve {
    Json eleve, classe, ecole;
    std::string id_ecole;
};

Eleve eleve_de(Services& s, const Json& e) {
    Eleve r;
    r.eleve = e;
    r.classe = ligne(s, "classes", texte(e, "classe"));
    r.id_ecole = texte(r.classe, "ecole");
    if (r.id_ecole.empty()) r.id_ecole = texte(e, "ecole");
    r.ecole = ligne(s, "ecoles", r.id_ecole);
    return r;
}

rendu_modele::Feuille feuille_de(Services& s, const Eleve& e, const std::string& type) {
    rendu_modele::Feuille f;
    f.type_document = q(type);
    f.mise_en_page = modele_de(s, e.id_ecole, type);
    ajouter(f.valeurs, valeurs_modeles::valeurs_ecole(e.ecole.empty() ? Json() : e.ecole));
    ajouter(f.valeurs, valeurs_modeles::valeurs_eleve(e.eleve));
    const Json annee = ligne(s, "annees-scolaires", texte(e.classe, "annee_scolaire"));
    f.valeurs.insert(u("classe.nom"), q(texte(e.classe, "nom")));
    f.valeurs.insert(u("classe.niveau"), q(texte(ligne(s, "niveaux", texte(e.classe, "niveau")), "nom")));
    f.valeurs.insert(u("annee.libelle"), q(texte(annee, "libelle")));
    f.valeurs.insert(u("date.jour"), date_fr(interne::aujourdhui(s)));
    const QImage logo = image(s, "ecoles", e.id_ecole, "logo");
    if (!logo.isNull()) f.images.insert(u("logo"), logo);
    const QImage photo = image(s, "eleves", texte(e.eleve, "id"), "photo");
    if (!photo.isNull()) f.images.insert(u("photo"), photo);
    return f;
}

QString deux(double v) { return QString::number(v, 'f', 2); }

// The grades table of a pupil's report card: per subject of the class's evaluations of the term,
// the pupil's average over 20, its points by the subject's coefficient, its rank in the class and
// the class's average.
std::vector<Json> notes_du_bulletin(Services& s, const std::string& classe, const std::string& periode,
                                    const std::string& eleve) {
    // The subject averages of the term by the rule of the grades screen and the record.
    std::map<std::string, std::map<std::string, double>> sommes;  // subject -> pupil -> average
    for (const auto& [id, el] : interne::classement_de(s, ligne(s, "classes", classe), periode).eleves)
        for (const auto& [m, x] : el.matieres)
            if (x.moyenne) sommes[m.toStdString()][id.toStdString()] = *x.moyenne;
    std::vector<std::pair<std::string, Json>> rangees;
    for (const auto& [matiere, par_eleve] : sommes) {
        const auto it = par_eleve.find(eleve);
        if (it == par_eleve.end()) continue;
        const double moyenne = it->second;
        double total = 0;
        int rang = 1;
        for (const auto& [autre, m] : par_eleve) {
            total += m;
            if (autre != eleve && m > moyenne) ++rang;
        }
        const Json m = ligne(s, "matieres", matiere);
        const double coefficient = interne::reel(cle(m, "coefficient")).value_or(1.0);
        const std::string nom = texte(m, "nom").empty() ? matiere : texte(m, "nom");
        rangees.emplace_back(nom,
                             Json{{"matiere", nom},
                                  {"enseignant", ""},
                                  {"coefficient", QString::number(coefficient).toStdString()},
                                  {"moyenne", deux(moyenne).toStdString()},
                                  {"points", deux(moyenne * coefficient).toStdString()},
                                  {"rang", rang == 1 ? std::string("1er") : std::to_string(rang) + "e"},
                                  {"moyenne_classe", deux(total / static_cast<double>(par_eleve.size())).toStdString()},
                                  {"appreciation", moyenne >= 14   ? "Bien"
                                                   : moyenne >= 10 ? "Passable"
                                                                   : "Insuffisant"}});
    }
    std::sort(rangees.begin(), rangees.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Json> notes;
    for (auto& [nom, r] : rangees) notes.push_back(std::move(r));
    return notes;
}

// One render at a time across the process.
std::mutex& verrou_du_rendu() {
    static std::mutex m;
    return m;
}

}  // namespace

Json modele_de(Services& s, const std::string& ecole, const std::string& type_document) {
    if (!ecole.empty())
        for (const Json& m : s.lignes.toutes("modeles-documents"))
            if (texte(m, "ecole") == ecole && texte(m, "type_document") == type_document &&
                cle(m, "est_actif") == true && !valeurs::vide(cle(m, "mise_en_page")))
                return cle(m, "mise_en_page");
    return mise_en_page::defaut(q(type_document));
}

rendu_modele::Feuille carte(Services& s, const Json& eleve) { return feuille_de(s, eleve_de(s, eleve), "carte"); }

rendu_modele::Feuille bulletin(Services& s, const Json& b) {
    const Eleve e = eleve_de(s, ligne(s, "eleves", texte(b, "eleve")));
    rendu_modele::Feuille f = feuille_de(s, e, "bulletin");
    const Json periode = ligne(s, "periodes", texte(b, "periode"));
    const Json classe = ligne(s, "classes", texte(b, "classe"));
    f.valeurs.insert(u("classe.nom"), q(texte(classe, "nom")));
    f.valeurs.insert(u("periode.nom"), q(texte(periode, "nom")));
    f.valeurs.insert(u("bulletin.moyenne"), q(texte(b, "moyenne")));
    f.valeurs.insert(u("bulletin.bareme"), QString::number(moyenne_generale::bareme_de_la_classe(classe)));
    f.valeurs.insert(u("bulletin.rang"), q(texte(b, "rang")));
    f.valeurs.insert(u("bulletin.effectif"), q(texte(b, "effectif")));
    f.valeurs.insert(
        u("bulletin.appreciation"),
        q(texte(b, "appreciation_conseil").empty() ? texte(b, "appreciation") : texte(b, "appreciation_conseil")));
    f.valeurs.insert(u("bulletin.decision"),
                     q(texte(b, "decision_conseil").empty() ? texte(b, "decision") : texte(b, "decision_conseil")));
    // The class's average: of the report cards of the same class and term that have one.
    double total = 0;
    int n = 0;
    for (const Json& autre : ou(s, "bulletins", "classe", texte(b, "classe")))
        if (texte(autre, "periode") == texte(b, "periode"))
            if (const auto m = interne::reel(cle(autre, "moyenne"))) {
                total += *m;
                ++n;
            }
    f.valeurs.insert(u("bulletin.moyenne_classe"), n > 0 ? deux(total / n) : QString());
    const Json pp = ligne(s, "enseignants", texte(classe, "professeur_principal"));
    f.valeurs.insert(u("bulletin.professeur_principal"), q(texte(pp, "nom_complet")));
    f.notes = notes_du_bulletin(s, texte(b, "classe"), texte(b, "periode"), texte(b, "eleve"));
    return f;
}

rendu_modele::Feuille document_delivre(Services& s, const Json& d) {
    const Eleve e = eleve_de(s, ligne(s, "eleves", texte(d, "eleve")));
    std::string type = texte(d, "type_document");
    if (!mise_en_page::LIBELLES_TYPES.contains(q(type)) || type == "carte" || type == "bulletin")
        type = "certificat_scolarite";
    rendu_modele::Feuille f = feuille_de(s, e, type);
    f.valeurs.insert(u("document.titre"), mise_en_page::LIBELLES_TYPES.value(q(type)));
    f.valeurs.insert(u("document.reference"), q(texte(d, "reference")));
    f.valeurs.insert(u("document.date"), date_fr(texte(d, "delivre_le")));
    f.valeurs.insert(u("document.mention"), q(texte(d, "mention")));
    f.valeurs.insert(u("document.code_verification"), q(texte(d, "code_verification")));
    // The QR code carries the verification code (the instance has no public address to name).
    f.valeurs.insert(u("document.adresse_verification"), q(texte(d, "code_verification")));
    f.valeurs.insert(u("document.destination"), q(texte(d, "destination")));
    f.valeurs.insert(u("document.motif"), q(texte(d, "motif")));
    return f;
}

std::string pdf(const QList<rendu_modele::Feuille>& feuilles) {
    std::lock_guard<std::mutex> g(verrou_du_rendu());
    return rendu_modele::pdf_en_memoire(feuilles).toStdString();
}

}  // namespace instance::imprimes
