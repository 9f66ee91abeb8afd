// CTest label: enseignant_usage_suite
// « Ma paie » as the teacher opens it from his panel: the month's hours written as the timetable
// writes durations (« 59 h 45 », never « 59.75 h »), the hours still to validate likewise, and the
// estimate grouped by one narrow no-break space (never « 149  375 »).
#include "socle/valeurs.h"
#include "ui/cadre/journee_banc.h"
#include "ui/kit/widgets.h"
#include "ui/paie/paie.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using parcours::attendre;

// Hours as a duration is written: whole hours, then the minutes on two digits when there are some.
QString duree(double heures) {
    const long long minutes = static_cast<long long>(std::nearbyint(heures * 60.0));
    const long long h = minutes / 60, m = minutes % 60;
    return QString::number(h) + QStringLiteral(" h") +
           (m ? QStringLiteral(" ") + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) : QString());
}

}  // namespace

TEST(SuitePaie, LesHeuresSEcriventCommeDansLEmploiDuTemps) {
    parcours::PosteEnseignant poste;
    // Early in a month (or in the holidays) none of his lessons of the month may be validated yet:
    // the card then says « 0 h validées », in the same form.
    const Json recap = poste.client->get(QStringLiteral("/recap-heures/"));
    const double validees = valeurs::reel(valeurs::champ(recap, "heures_validees")).value_or(0.0);
    const double en_attente =
        valeurs::reel(valeurs::champ(valeurs::champ(valeurs::champ(recap, "par_statut"), "en_attente"), "heures"))
            .value_or(0.0);

    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("paie")));
    QWidget* ecran = poste.espace->pages->currentWidget();
    ASSERT_NE(qobject_cast<ui::paie::EcranPaie*>(ecran), nullptr);
    widgets::CarteChiffre* carte = nullptr;
    ASSERT_TRUE(attendre([&] { return (carte = ecran->findChild<widgets::CarteChiffre*>("CarteEstimation")); }));
    const QString precision = carte->precision->text();
    EXPECT_TRUE(precision.startsWith(duree(validees) + QStringLiteral(" validées × 2 500 F CFA")))
        << precision.toStdString();
    if (en_attente != 0.0) {
        EXPECT_TRUE(precision.contains(QStringLiteral(" · ") + duree(en_attente) + QStringLiteral(" encore à valider")))
            << precision.toStdString();
    }
    EXPECT_FALSE(precision.contains(QRegularExpression(QStringLiteral("\\d[.,]\\d+ h"))));

    // The estimate: its digits grouped by threes with one narrow no-break space, nothing else.
    const QString valeur = carte->valeur->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\u202F\\d{3})*( F)?$")).match(valeur).hasMatch())
        << valeur.toStdString();
}
