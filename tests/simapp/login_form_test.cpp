// The simulated application's login form as a script meets it through Vanquil -b: locators of every
// kind, the form's behaviour, the forms its replies take, and the texts of refused actions.

#include "simapp_project.h"

namespace {

using namespace simapptest;

// Every check of the script passes: a failed one, or an action refused where none is expected,
// fails the run.
const char* const loginFormScript = R"(setErrorMode(OP_ACTION, EM_THROW_EXCEPTION);
setErrorMode(OP_PROPERTY_ACCESS, EM_THROW_EXCEPTION);
var form = FlexPanel('Login');
var m = '';
verifyEqual(form->FlexButton('Login')=>enabled, false);
try { form->FlexButton('Login')=>click(); } catch (e) { m = e.message; }
verifyEqual(m, "Action failed: click, Component FlexButton 'Login' is disabled");
try { form->FlexButton('Login')=>clik(); } catch (e) { m = e.message; }
verifyEqual(m, "Action failed: clik, Method 'clik' not found on FlexButton 'Login'");
verifyEqual(form->FlexTextInput('password')=>displayAsPassword, true);
verifyEqual(form->FlexTextInput('userName')=>displayAsPassword, false);
verifyEqual(form=>className, 'LoginForm');
verifyEqual(LoginForm('Login')=>title, 'Login');
form->FlexTextInput('userName')=>input('ali');
form->FlexTextInput('userName')=>input('ce');
form->FlexTextInput('password')=>input('nope');
verifyEqual(form->FlexButton('Login')=>enabled, true);
form->FlexButton('Login')=>click();
verifyEqual(form->FlexLabel('status')=>text, 'Invalid user name or password');
verifyEqual(FlexDataGrid('users')=>rowCount, 0);
verifyEqual(FlexDataGrid('users')=>getTabularData(), []);
var password = form->FlexTextInput('password');
password=>select(3, 1);
password=>input('OP');
verifyEqual(password=>text, 'nOPe');
verifyEqual([password=>selectionBeginIndex, password=>selectionEndIndex], [3, 3]);
password=>setText('wonderland');
form->FlexButton('Login')=>click();
verifyEqual(form->FlexLabel('status')=>text, 'Welcome, alice');
verifyEqual(form=>loggedIn, true);
verifyEqual(FlexDataGrid('users')=>getCellText(2, 0), 'carol');
verifyEqual(FlexDataGrid('users')=>getTabularData(1, 2), [['bob', 'tester'], ['carol', 'viewer']]);
verifyEqual(FlexDataGrid('users')=>columnNames, ['name', 'role']);
var rows = FlexDataGrid('users')=>dataProvider;
verifyEqual(rows.length, 3);
verifyEqual(rows[2].role, 'viewer');
FlexDataGrid('users')=>headerClick(0);
FlexDataGrid('users')=>headerClick(0);
verifyEqual(FlexDataGrid('users')=>getCellText(0, 0), 'carol');
FlexDataGrid('users')=>headerClick(1);
verifyEqual(FlexDataGrid('users')=>getCellText(0, 0), 'alice');
try { FlexDataGrid('users')=>itemEdit(0, 1, 'root'); } catch (e) { m = e.message; }
verifyEqual(m, "Action failed: itemEdit, FlexDataGrid 'users' is not editable");
form=>scroll(0, 10);
verifyEqual(form=>verticalScrollPosition, 0);
FlexDataGrid('users')=>select('bob');
verifyEqual(FlexDataGrid('users')=>selectedItem.role, 'tester');
var table = FlexDataGrid('users')=>automationTabularData;
verifyEqual(table.lastVisibleRow, 2);
verifyEqual(table.selectedRow, ['bob', 'tester']);
verifyEqual(FlexList('roles')=>dataProvider, ['admin', 'tester', 'viewer']);
FlexList('roles')=>select('viewer');
verifyEqual(FlexList('roles')=>selectedItem, 'viewer');
try { FlexList('roles')=>select('guest'); } catch (e) { m = e.message; }
verifyEqual(m, "Action failed: select, No item 'guest' in FlexList 'roles'");
verifyEqual(FlexTextInput(new RegExp('^pass'))=>text, 'wonderland');
verifyEqual(FlexTextInput(new RegExp('^USER', 'i'))=>text, 'alice');
verifyEqual(FlexTextInput(new RegExp('.'), 1)=>automationName, 'password');
verifyEqual(new Locator({id: 'status'})=>text, 'Welcome, alice');
verifyEqual(new Locator({automationClassName: 'FlexButton', label: new RegExp('^Log')})=>id, 'loginButton');
verifyEqual(isPresent(form->FlexLabel('status')), true);
verifyEqual(isPresent(FlexButton('Logout')), false);
try { FlexButton('Logout')=>click(); } catch (e) { m = e.message; }
verifyEqual(m, "Action failed: click, Component not found: locator part 1 " +
               "(automationClassName='FlexButton', automationName='Logout') matches no component");
try { trace(form->FlexLabel('status')=>colour); } catch (e) { m = e.message; }
verifyEqual(m, "Cannot get property colour, Property 'colour' not found on FlexLabel 'status'");
verifyEqual(externalCall('echo', 'hi'), 'hi');
verifyEqual(externalCall('getUserCount'), 3);
try { externalCall('format'); } catch (e) { m = e.message; }
verifyEqual(m, "Call failed: format, External function 'format' not found");
setMaxValueNesting(1);
verifyEqual(FlexDataGrid('users')=>getTabularData(0, 0), [null]);
form=>reset();
verifyEqual(form->FlexLabel('status')=>text, '');
verifyEqual(FlexDataGrid('users')=>rowCount, 0);
)";

// The whole form is tried in one run of one script, so each check stands on the state the earlier
// ones left: the refused click has to come while both fields are empty, and the grid has rows only
// after the login. In the password field, select(3, 1) on 'nope' marks the characters from 1 up to
// 3, so input('OP') gives 'nOPe' with the caret at 3. The variable m keeps the last message
// caught: an action that wrongly succeeds leaves the former text there, and the comparison after
// it fails.
TEST_F(SimappProject, LoginFormAnswersAsAnApplicationWould)
{
    // With no switches after the path, vqsimapp is neither hostile nor bound to exit early. The
    // project folder is a temporary one of this test's own, so a class cache found there later
    // comes from this run.
    writeProject(VQSIMAPP_PATH, loginFormScript);
    // Everything below reads what this run leaves behind, so it has to come first. A script that
    // hangs fails here too: timeout ends it after runLimitSeconds, 100 by default, with a status
    // other than 0.
    EXPECT_EQ(run(), 0) << out();
    // The absence of this text proves little alone, since an output with no checks in it would
    // satisfy it as well; the next expectation shows that checks did run.
    EXPECT_FALSE(printed("Verification failed")) << out();
    // This is the script's first comparison of m, made after the click on the disabled button. The
    // closing quote and line break in the expected text pin the end of the message, so nothing may
    // follow it.
    EXPECT_TRUE(printed("Verification passed: m is equal to \"Action failed: click, Component FlexButton 'Login' is "
                        "disabled\"\n"))
        << out();
    // The class the application brought is kept beside the project.
    const std::string classes = readFile(dir / "classinfo" / "_cachedClassInfo.xml");
    // The closing bracket is part of the text sought, so the tag must carry these two attributes
    // in this order and no more. The script relies on both names, reaching the same form as
    // FlexPanel('Login') and as LoginForm('Login').
    EXPECT_NE(classes.find("<ClassInfo Name=\"LoginForm\" Extends=\"FlexPanel\">"), std::string::npos) << classes;
    // This also fails when the output names no process id, and otherwise allows the program up to
    // 30 seconds to go.
    EXPECT_TRUE(launchedGone());
}

} // namespace
