// The reminder page on its own: the two options and which is chosen, the families counted once
// in first-seen order, the required message, Enter in the message editor, the trimmed message.
#include "ui/etablissement/relance.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using ui::relance::Famille;
using ui::relance::Relance;

// Keeps every emission of `envoyer` in order, so a test can check how many sends happened as well
// as what each one carried.
struct Emis {
    QList<std::pair<QStringList, QString>> envois;
    // The lambda holds a pointer to this recorder, so the recorder must stay where it is for as
    // long as the page can emit.
    void suivre(Relance& page) {
        QObject::connect(&page, &Relance::envoyer, &page, [this](const QStringList& i, const QString& m) {
            envois.append({i, m});
        });
    }
};

// Seven rows for four ids: i1, i2 and i3 each come twice, never side by side, so neither a plain
// row count nor a comparison of neighbours would give the expected 4.
const QList<Famille> SEPT = {{"i1", "Awa"},   {"i2", "Binta"}, {"i1", "Awa"},   {"i3", "Cheikh"},
                             {"i2", "Binta"}, {"i4", "Dado"},  {"i3", "Cheikh"}};

TEST(PageRelance, les_options_suivent_la_ligne_choisie_et_comptent_chaque_famille_une_fois) {
    {
        // An empty first argument means no row is chosen: the first option is greyed out and the
        // second is preselected.
        Relance page({}, SEPT);
        EXPECT_EQ(page.titre->text(), QStringLiteral("Relancer les familles"));
        EXPECT_EQ(page.option_choisie->text(), QStringLiteral("La ligne choisie"));
        EXPECT_FALSE(page.option_choisie->isEnabled());
        EXPECT_TRUE(page.option_toutes->isChecked());
        EXPECT_EQ(page.option_toutes->text(), QStringLiteral("Toutes les familles affichées (4)"));
        EXPECT_EQ(page.inscriptions(), (QStringList{"i1", "i2", "i3", "i4"}));
        EXPECT_EQ(page.message->toPlainText(), ui::relance::MESSAGE);
        Emis emis;
        emis.suivre(page);
        page.bouton_envoyer->click();
        ASSERT_EQ(emis.envois.size(), 1);
        EXPECT_EQ(emis.envois[0].first, (QStringList{"i1", "i2", "i3", "i4"}));
        EXPECT_EQ(emis.envois[0].second, ui::relance::MESSAGE);
        EXPECT_TRUE(page.est_finie());
    }
    {
        Relance page({{"i3", "Cheikh"}}, SEPT);
        EXPECT_EQ(page.option_choisie->text(), QStringLiteral("La ligne choisie : Cheikh"));
        EXPECT_TRUE(page.option_choisie->isEnabled());
        EXPECT_TRUE(page.option_choisie->isChecked());
        EXPECT_FALSE(page.option_toutes->isChecked());
        EXPECT_EQ(page.inscriptions(), QStringList{"i3"});
        // Switching the option after construction must change what `inscriptions()` returns: from
        // i3 alone to the four distinct ids.
        page.option_toutes->setChecked(true);
        EXPECT_FALSE(page.option_choisie->isChecked());
        EXPECT_EQ(page.inscriptions(), (QStringList{"i1", "i2", "i3", "i4"}));
    }
}

TEST(PageRelance, le_message_est_requis_rogne_et_entree_y_ajoute_une_ligne) {
    const struct {
        QString saisi;
        std::optional<QString> envoye;  // none: refused, the page stays
    } cas[] = {
        {QStringLiteral("   \n\t \n"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("  Bonjour,\n\nmerci de passer.  \n"), QStringLiteral("Bonjour,\n\nmerci de passer.")},
    };
    // Each case needs its own page, because a successful send finishes it.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.saisi.toStdString());
        Relance page({{"i1", "Awa"}}, {{"i1", "Awa"}});
        Emis emis;
        emis.suivre(page);
        page.message->setPlainText(c.saisi);
        page.bouton_envoyer->click();
        if (!c.envoye) {
            EXPECT_TRUE(emis.envois.isEmpty());
            EXPECT_FALSE(page.est_finie());
            EXPECT_EQ(page.bandeau->texte(), QStringLiteral("Le message est requis."));
            EXPECT_EQ(page.bandeau->ton, QStringLiteral("erreur"));
        } else {
            ASSERT_EQ(emis.envois.size(), 1);
            // Only the ends are trimmed: the blank line between the two sentences survives.
            EXPECT_EQ(emis.envois[0].second, *c.envoye);
            EXPECT_EQ(emis.envois[0].first, QStringList{"i1"});
        }
    }

    // Enter in the editor is a new line; elsewhere on the page it sends.
    Relance page({}, {{"i1", "Awa"}});
    Emis emis;
    emis.suivre(page);
    page.show();
    page.message->setFocus();
    // The caret goes to the end so that the new line lands after the text, as the comparison below
    // expects.
    page.message->moveCursor(QTextCursor::End);
    QKeyEvent dans_le_message(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // `sendEvent` delivers at once, so the checks need no event loop. Qt offers a key press the
    // editor ignores to its parents, so an empty `envois` also shows that the page did not take
    // this one.
    QCoreApplication::sendEvent(page.message, &dans_le_message);
    EXPECT_EQ(page.message->toPlainText(), ui::relance::MESSAGE + QLatin1Char('\n'));
    EXPECT_TRUE(emis.envois.isEmpty());
    EXPECT_FALSE(page.est_finie());
    page.message->clearFocus();
    QKeyEvent sur_la_page(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&page, &sur_la_page);
    ASSERT_EQ(emis.envois.size(), 1);
    // The editor still ends with the line added by the first Enter; trimming at the send brings
    // the text back to the default message.
    EXPECT_EQ(emis.envois[0].second, ui::relance::MESSAGE);

    // "Annuler" sends nothing.
    Relance annulee({}, {{"i1", "Awa"}});
    // A fresh recorder, since `emis` already holds a send.
    Emis rien;
    rien.suivre(annulee);
    annulee.bouton_annuler->click();
    // A cancelled page is finished just like a sent one, so only the empty record tells the two
    // apart.
    EXPECT_TRUE(annulee.est_finie());
    EXPECT_TRUE(rien.envois.isEmpty());
}

}  // namespace
