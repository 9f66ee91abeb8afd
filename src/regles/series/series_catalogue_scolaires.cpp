// The catalogue's absence, mark and lesson series: the charts above the absences, the proofs of
// absence, the marks, the report cards, the assessments and the recorded lessons.
#include "regles/series/series_interne.h"

#include "regles/moyenne_generale.h"
#include "socle/valeurs.h"

#include <QHash>
#include <QSet>

#include <map>
#include <memory>
#include <set>

namespace series::interne {

namespace {

using Date = std::optional<QDate>;

// The status tones, as the stacked series read them.
const QHash<QString, QString>& tons_des_statuts() {
    static const QHash<QString, QString> tons = [] {
        QHash<QString, QString> h;
        for (const auto& [libelle, ton] : TONS_STATUT) h.insert(libelle, ton);
        return h;
    }();
    return tons;
}

bool fait(const Json& seance) {
    const QString statut = texte_plein(lire(seance, "statut"));
    return statut == QLatin1String("termine") || statut == QLatin1String("valide");
}

Lignes garder(const Lignes& lignes, bool (*retenue)(const Json&)) {
    Lignes gardees;
    for (const Json& l : lignes)
        if (retenue(l)) gardees.push_back(l);
    return gardees;
}

// A bounded distribution over some of the rows, classing every row the screen shows: a row whose
// key has a bar gets it, a row whose key was summed into « Autres (n) » gets that bar, a row whose
// key the counted rows never carried (a lateness-only class) gets none.
Donnees bornee_sur(const Lignes& comptees, const QString& cle, const QString& cle_valeur, const QString& nom,
                   const QString& ton, const QString& unite) {
    Donnees d = repartition_bornee(comptees, cle, cle_valeur, MAX_COUCHEES, nom, ton, unite);
    auto connues = std::make_shared<QSet<QString>>();
    const Totaux totaux = _totaux(comptees, cle);
    for (const auto& [libelle, total] : totaux.entrees()) connues->insert(libelle);
    d.classer = [connues, classer = std::move(d.classer), c = cle8(cle)](const Json& ligne) -> std::optional<QString> {
        if (!connues->contains(_texte(lire(ligne, c)))) return std::nullopt;
        return classer(ligne);
    };
    return d;
}

// The rows per status, the most frequent eight as a ring, each part its status tone or none.
Donnees par_statut(const Lignes& lignes, const QString& nom) {
    Donnees d = en_donnees(repartition(lignes, QStringLiteral("statut_libelle"), {}, 8), nom);
    auto connus = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
    // The label as the distribution wrote it: "—" for any empty value.
    d.classer = [connus](const Json& ligne) -> std::optional<QString> {
        const Json& v = lire(ligne, "statut_libelle");
        QString t = valeurs::vide(v) ? TIRET : valeurs::texte(v);
        if (connus->contains(t)) return t;
        return std::nullopt;
    };
    return _tons_des_statuts(d);
}

// ---- absences and proofs ----

Donnees absences_par_jour(const Lignes& lignes, Date aujourdhui) {
    Donnees d = par_jour_empile(lignes, QStringLiteral("date"), QStringLiteral("type_libelle"), 14, aujourdhui);
    return avec_les_tons(d, tons_des_statuts());
}

Donnees absences_heures_par_classe(const Lignes& lignes) {
    const Lignes absences =
        garder(lignes, [](const Json& l) { return texte_plein(lire(l, "type_absence")) != QLatin1String("retard"); });
    return bornee_sur(absences, QStringLiteral("classe_nom"), QStringLiteral("heures"), QStringLiteral("Heures"),
                      QStringLiteral("erreur"), QStringLiteral(" h"));
}

Donnees absences_par_classe_eleves(const Lignes& lignes) {
    return sommes_par(lignes, QStringLiteral("classe_nom"),
                      {{QStringLiteral("absences"), QStringLiteral("Absences"), QStringLiteral("erreur")},
                       {QStringLiteral("retards"), QStringLiteral("Retards"), QStringLiteral("alerte")}},
                      MAX_COUCHEES);
}

Donnees justificatifs_par_semaine(const Lignes& lignes, Date aujourdhui) {
    Donnees d =
        par_semaine_empile(lignes, QStringLiteral("date_absence"), QStringLiteral("statut_libelle"), 12, aujourdhui);
    return avec_les_tons(d, tons_des_statuts());
}

// ---- marks and assessments ----

// A number as a mark or an average is read: none when missing, empty or unreadable.
std::optional<double> decimal_lu(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return nombre_de_texte(v.get_ref<const std::string&>());
    return std::nullopt;
}

// How a row of the marks screen reads on 20: its pupil's average, or its mark by the scale of its
// assessment (20 for an assessment the mirror does not hold).
class LectureDesNotes {
public:
    LectureDesNotes(const Lignes& lignes, const Autres& autres)
        : par_eleve_(!lignes.empty() && lignes.front().is_object() && lignes.front().contains("_moyenne")) {
        if (par_eleve_ || !autres) return;
        for (const Json& e : autres(QStringLiteral("evaluations")))
            baremes_.insert(valeurs::texte_de(e, "id"), lire(e, "bareme"));
    }

    bool par_eleve() const { return par_eleve_; }

    std::optional<double> sur_vingt(const Json& ligne) const {
        if (par_eleve_) return decimal_lu(lire(ligne, "_moyenne"));
        if (!valeurs::vide(lire(ligne, "absent"))) return std::nullopt;
        static const Json VINGT = 20;
        const auto b = baremes_.constFind(texte_plein(lire(ligne, "evaluation")));
        return sur_20(lire(ligne, "valeur"), b == baremes_.cend() ? VINGT : *b);
    }

private:
    bool par_eleve_;
    QHash<QString, Json> baremes_;
};

Donnees notes_distribution(const Lignes& lignes, const Autres& autres) {
    auto lecture = std::make_shared<const LectureDesNotes>(lignes, autres);
    std::vector<std::optional<double>> valeurs_;
    valeurs_.reserve(lignes.size());
    for (const Json& l : lignes) valeurs_.push_back(lecture->sur_vingt(l));
    const QString nom = lecture->par_eleve() ? QStringLiteral("Élèves") : QStringLiteral("Notes");
    return en_donnees(histogramme(valeurs_), nom, QStringLiteral("accent"), {}, {},
                      [lecture](const Json& ligne) { return classe_d_histogramme(lecture->sur_vingt(ligne)); });
}

// Per class name, what `ajouter` gathered of the rows' readable values, for every class: the
// chart keeps the best ones afterwards, whatever their names.
template <class Etat, class Ajouter, class Resultat>
Couples par_classe(const Lignes& lignes, const char* cle_valeur, Ajouter ajouter, Resultat resultat) {
    std::map<QString, Etat, bool (*)(const QString&, const QString&)> classes(
        [](const QString& a, const QString& b) { return valeurs::comparer(a, b) < 0; });
    for (const Json& l : lignes) {
        const auto v = decimal_lu(lire(l, cle_valeur));
        if (v && std::isfinite(*v)) ajouter(classes[_texte(lire(l, "classe_nom"))], *v);
    }
    Couples paires;
    for (const auto& [nom, etat] : classes) paires.emplace_back(nom, resultat(etat));
    return paires;
}

Donnees moyenne_par_classe(const Lignes& lignes, const char* cle_valeur) {
    const Couples moyennes = par_classe<std::pair<double, int>>(
        lignes, cle_valeur,
        [](std::pair<double, int>& c, double x) {
            c.first += x;
            ++c.second;
        },
        [](const std::pair<double, int>& c) { return valeurs::arrondi_pair(c.first / c.second, 2); });
    return en_donnees(_par_valeur(moyennes), QStringLiteral("Moyenne /20"), QStringLiteral("accent"),
                      QStringLiteral(" /20"), QStringLiteral("classe_nom"));
}

// The report cards with their average read on 20: each is written on its class's scale (a class
// marked on 10 gives 7.19 for 14.38), and a chart across classes compares them on one scale.
Lignes bulletins_sur_vingt(const Lignes& bulletins, const Autres& autres) {
    QHash<QString, double> baremes;
    if (autres)
        for (const Json& c : autres(QStringLiteral("classes")))
            baremes.insert(_texte(lire(c, "id")), moyenne_generale::bareme_de_la_classe(c));
    Lignes lues = bulletins;
    for (Json& b : lues) {
        const double sur = baremes.value(_texte(lire(b, "classe")), 20.0);
        if (const auto v = decimal_lu(lire(b, "moyenne")); v && sur != 20.0) b["moyenne"] = *v * 20.0 / sur;
    }
    return lues;
}

// The pass mark the rate counts, said on the scale of the classes whose cards it reads: half that
// scale (« ≥ 5 » for classes marked on 10), or « la moitié du barème » when they are marked on
// several; none read, the catalogue's title stands.
QString titre_de_la_reussite(const Lignes& bulletins, const Autres& autres) {
    QHash<QString, double> baremes;
    if (autres)
        for (const Json& c : autres(QStringLiteral("classes")))
            baremes.insert(_texte(lire(c, "id")), moyenne_generale::bareme_de_la_classe(c));
    std::set<double> lus;
    for (const Json& b : bulletins) lus.insert(baremes.value(_texte(lire(b, "classe")), 20.0));
    if (lus.empty()) return {};
    const QString seuil = lus.size() > 1
                              ? QStringLiteral("la moitié du barème")
                              : QString::number(*lus.begin() / 2, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("Taux de réussite (≥ ") + seuil + QLatin1Char(')');
}

Donnees bulletins_reussite(const Lignes& lignes) {
    const Couples taux = par_classe<std::pair<int, int>>(
        lignes, "moyenne",
        [](std::pair<int, int>& c, double x) {
            if (x >= 10.0) ++c.first;
            ++c.second;
        },
        [](const std::pair<int, int>& c) {
            return valeurs::arrondi_pair(static_cast<double>(c.first) / c.second * 100);
        });
    return en_donnees(_par_valeur(taux), QStringLiteral("Réussite"), QStringLiteral("ok"), QStringLiteral(" %"),
                      QStringLiteral("classe_nom"));
}

Donnees evaluations_par_mois(const Lignes& lignes, Date aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    Donnees d = en_donnees(par_mois(lignes, QStringLiteral("date"), {}, 12, jour), QStringLiteral("Évaluations"));
    auto mois = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
    d.classer = [mois](const Json& ligne) -> std::optional<QString> {
        const auto date = _date_de(lire(ligne, "date"));
        if (!date) return std::nullopt;
        QString libelle = libelle_mois(date->year(), date->month());
        if (mois->contains(libelle)) return libelle;
        return std::nullopt;
    };
    return d;
}

// ---- lessons ----

Donnees seances_par_semaine(const Lignes& lignes, Date aujourdhui) {
    Donnees d = par_semaine_empile(lignes, QStringLiteral("date"), QStringLiteral("statut_display"), 12, aujourdhui);
    return avec_les_tons(d, tons_des_statuts());
}

Donnees seances_prevues_faites(const Lignes& lignes, const Autres& autres, bool tout, Date aujourdhui) {
    const auto lire_autres = [&autres](const char* nom) {
        return autres ? autres(QString::fromLatin1(nom)) : Lignes{};
    };
    Lignes creneaux = lire_autres("creneaux");
    const std::optional<Json> annee = annee_active(lire_autres("annees-scolaires"));
    QDate reference = aujourd_hui(aujourdhui);
    if (annee) {
        // A closed year is shown up to its last week.
        if (const auto fin = _date_de(lire(*annee, "date_fin")); fin && *fin < reference) reference = *fin;
    }
    if (!tout) {
        // The plan of what the rows show: the slots of their classes taught by their teachers.
        QSet<QString> classes, enseignants;
        for (const Json& l : lignes) {
            classes.insert(texte_plein(lire(l, "classe")));
            enseignants.insert(texte_plein(lire(l, "enseignant")));
        }
        std::erase_if(creneaux, [&](const Json& c) {
            return !classes.contains(texte_plein(lire(c, "classe"))) ||
                   !enseignants.contains(texte_plein(lire(c, "enseignant")));
        });
    }
    Donnees d = heures_prevues_faites(creneaux, lignes, lire_autres("conges"), annee ? *annee : Json(), 12, reference);
    const QDate premier = _lundi(reference).addDays(-7LL * (d.libelles.size() - 1));
    auto semaines = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
    // Every lesson of a week, done or not.
    d.classer = [premier, semaines](const Json& ligne) -> std::optional<QString> {
        const auto jour = _date_de(lire(ligne, "date"));
        if (!jour || *jour < premier) return std::nullopt;
        QString libelle = libelle_jour(_lundi(*jour));
        if (semaines->contains(libelle)) return libelle;
        return std::nullopt;
    };
    return d;
}

Donnees seances_heures_par_enseignant(const Lignes& lignes) {
    return bornee_sur(garder(lignes, fait), QStringLiteral("enseignant_nom"), QStringLiteral("duree_heures"),
                      QStringLiteral("Heures faites"), QStringLiteral("accent"), QStringLiteral(" h"));
}

// A series that reads only its rows, or its rows and the reference day.
FonctionSerie des_lignes(Donnees (*f)(const Lignes&)) {
    return [f](const Lignes& l, const Autres&, bool, Date) -> std::optional<Donnees> { return f(l); };
}

FonctionSerie datee(Donnees (*f)(const Lignes&, Date)) {
    return [f](const Lignes& l, const Autres&, bool, Date jour) -> std::optional<Donnees> { return f(l, jour); };
}

}  // namespace

std::vector<std::pair<QString, FonctionSerie>> series_scolaires() {
    return {
        {QStringLiteral("absences_par_jour"), datee(absences_par_jour)},
        {QStringLiteral("absences_heures_par_classe"), des_lignes(absences_heures_par_classe)},
        {QStringLiteral("absences_par_statut"),
         des_lignes([](const Lignes& l) { return par_statut(l, QStringLiteral("Absences")); })},
        {QStringLiteral("absences_par_classe_eleves"), des_lignes(absences_par_classe_eleves)},
        {QStringLiteral("justificatifs_par_statut"),
         des_lignes([](const Lignes& l) { return par_statut(l, QStringLiteral("Justificatifs")); })},
        {QStringLiteral("justificatifs_par_semaine"), datee(justificatifs_par_semaine)},
        {QStringLiteral("notes_distribution"),
         [](const Lignes& l, const Autres& autres, bool, Date) -> std::optional<Donnees> {
             return notes_distribution(l, autres);
         }},
        {QStringLiteral("notes_moyenne_par_classe"),
         des_lignes([](const Lignes& l) { return moyenne_par_classe(l, "_moyenne"); })},
        {QStringLiteral("bulletins_moyenne_par_classe"),
         [](const Lignes& l, const Autres& autres, bool, Date) -> std::optional<Donnees> {
             return moyenne_par_classe(bulletins_sur_vingt(l, autres), "moyenne");
         }},
        {QStringLiteral("bulletins_reussite"),
         [](const Lignes& l, const Autres& autres, bool, Date) -> std::optional<Donnees> {
             Donnees d = bulletins_reussite(bulletins_sur_vingt(l, autres));
             d.titre = titre_de_la_reussite(l, autres);
             return d;
         }},
        {QStringLiteral("evaluations_par_mois"), datee(evaluations_par_mois)},
        {QStringLiteral("evaluations_par_matiere"), des_lignes([](const Lignes& l) {
             return repartition_bornee(l, QStringLiteral("matiere_nom"), {}, MAX_COUCHEES,
                                       QStringLiteral("Évaluations"), QStringLiteral("accent"));
         })},
        {QStringLiteral("seances_par_semaine"), datee(seances_par_semaine)},
        {QStringLiteral("seances_prevues_faites"),
         [](const Lignes& l, const Autres& autres, bool tout, Date jour) -> std::optional<Donnees> {
             return seances_prevues_faites(l, autres, tout, jour);
         }},
        {QStringLiteral("seances_heures_par_enseignant"), des_lignes(seances_heures_par_enseignant)},
    };
}

}  // namespace series::interne
