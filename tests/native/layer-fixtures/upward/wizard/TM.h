// a wizard member
#pragma once
